/*
 * Writes, checks and stores replays: a header line with the starting state, script lines for the
 * input, and a closing line with a hash. ReplayRecorder gathers the input as script lines while a
 * world runs, ReplayText wraps them between header and closing line, and ReplayShelf keeps the
 * newest results in a directory. ParseReplay goes the other way and hands the events to the
 * ScriptedInput. Writer and reader share ClosingLine, and ReplayHeader must stay in step with the
 * word loop of ParseReplay.
 */
#include "app/Replay.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "app/ScriptedInput.h"
#include "platform/LevelLoader.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Storage.h"
#include "platform/World.h"

namespace lh::app {
namespace {

constexpr std::string_view kMagic = "# lanehop replay ";
constexpr std::string_view kClosing = "# lanehop end ";
constexpr std::string_view kSuffix = ".replay";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Used for dt and for axis and slider values, where a rounded digit would change the run: 0.1f is
// written as 0.100000001, which parses back to the same float.
std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));  // nine digits: a float read back whole
  return text;
}

// The object's path from its root, as a script names it ("Canvas/MainMenu/Play"); empty when
// a name would not read back as one word of a script line.
std::string PathOf(const SceneObject& object) {
  // Each name is tested on its own before the path is joined, because a '/' inside a name could no
  // longer be told from a separator afterwards.
  for (const SceneObject* o = &object; o; o = o->Parent())
    if (o->Name().empty() || o->Name().find_first_of(" \t\r\n#/") != std::string::npos) return "";
  return object.Path();
}

// The whole word must be the number. Unlike the command line's version it lets "nan" and "inf"
// through for a float, so the caller has to test the range in a way that a NaN fails.
template <class T>
bool Parse(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// FNV-1a of the lines, each without the carriage return a copy made on another system may
// have added: a cut, a lost or added line and any changed byte change it.
std::string HashOfLines(std::string_view text) {
  // The starting value and the multiplier are those of 64-bit FNV-1a. Changing them, or what is
  // fed in per line, makes the replays already written fail their check.
  uint64_t hash = 0xcbf29ce484222325;
  auto add = [&](char c) { hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3; };
  while (!text.empty()) {
    size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    for (char c : line) add(c);
    // Added after each line, even a last one that has none in the text, so "a" and "a\n" hash
    // alike, while the lines "ab", "c" and "a", "bc" do not.
    add('\n');
    // Without a final newline `end` is already the size, and removing one more character than the
    // view holds would be undefined behaviour.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016" PRIx64, hash);
  return digits;
}

// Called both to write the line and to rebuild it for comparison, so the two cannot drift apart.
// The step count ties the closing line to the header's.
std::string ClosingLine(int64_t steps, std::string_view lines) {
  return Concat(kClosing, "steps=", steps, " hash=", HashOfLines(lines));
}

// A header's game version: a word of letters, digits and . + - _ ~ ("1.0.0", "1.1.0-rc1").
bool GoodVersionWord(std::string_view word) {
  return !word.empty() && word.size() <= 40 && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("._+~-").find(c) != std::string_view::npos;
  });
}

// A name from a file, shown in a message: short, and nothing a terminal would act on.
std::string Shown(std::string_view text) {
  constexpr size_t kLongest = 100;
  std::string shown(text.substr(0, kLongest));
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  if (text.size() > kLongest) shown += "...";
  return shown;
}

// Where the closing line starts: the last line that is not blank. Sets `line` to it.
size_t LastLine(std::string_view text, std::string_view& line) {
  // For "a\nb\n\n" the last character that is not blank is the b at 2, the newline before it is at
  // 1, so the line is "b" and starts at 2. A carriage return at the end is left out of `line` as
  // well.
  size_t end = text.find_last_not_of(" \t\r\n");
  if (end == std::string_view::npos) return std::string_view::npos;
  size_t start = text.rfind('\n', end);
  start = start == std::string_view::npos ? 0 : start + 1;
  line = text.substr(start, end + 1 - start);
  return start;
}

}  // namespace

#ifndef LH_VERSION
#define LH_VERSION "unknown"
#endif

// A static local, so the reference stays valid for the rest of the program. The word goes through
// GoodVersionWord when it is read back from a header, so a version with a space or of more than 40
// characters would make the replay unreadable.
const std::string& GameVersion() {
  static const std::string version = LH_VERSION;
  return version;
}

// The level has to stay last: its path may hold spaces, and the reader takes everything after
// "level=" to the end of the line. A save of "-" means there was none, while an empty value is a
// save of zero bytes.
std::string ReplayHeader(const ReplayStart& s) {
  return Concat(kMagic, ReplayStart::kVersion, " seed=", s.seed, " steps=", s.steps, " dt=", Number(s.dt),
                " game=", s.game, " save=", s.save ? Base64Encode(*s.save) : std::string("-"), " level=", s.level);
}

std::string ReplayText(const ReplayStart& start, std::string_view events) {
  std::string text = ReplayHeader(start) + "\n";
  text += events;
  // The events may come without a final newline; the closing line must start on a line of its own
  // or LastLine would not find it.
  if (!text.ends_with('\n')) text += '\n';
  return text + ClosingLine(start.steps, text) + "\n";
}

bool LoadReplay(const std::string& path, ReplayStart& start, ScriptedInput& script, std::string& error) {
  std::string text;
  if (!ReadInputFile(path, "replay", ScriptedInput::kMaxBytes, text, error)) return false;
  return ParseReplay(text, path, start, script, error);
}

// Checks run from the outside in: first line, version, header words, closing line, then the
// events. `start` is assigned only when all of them have passed, so a refused replay leaves it as
// it was.
bool ParseReplay(const std::string& text, const std::string& name, ReplayStart& start, ScriptedInput& script,
                 std::string& error) {
  std::string_view first = std::string_view(text).substr(0, text.find('\n'));
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  if (!first.starts_with(kMagic)) {
    error = Concat(name, ": not a Lanehop replay (its first line is not \"", kMagic, "...\")");
    return false;
  }
  auto damaged = [&](std::string_view why) {
    error = Concat(name, ": a damaged replay (", why, ")");
    return false;
  };
  std::string_view rest = first.substr(kMagic.size());
  std::string_view version = rest.substr(0, rest.find(' '));
  int number = 0;
  if (!Parse(version, number)) return damaged("no version");
  if (number < ReplayStart::kOldestVersion || number > ReplayStart::kVersion)
    return damaged(Concat("version ", version, "; this game plays versions ", ReplayStart::kOldestVersion, " to ",
                          ReplayStart::kVersion));
  rest.remove_prefix(version.size());

  ReplayStart s;
  s.format = number;
  s.game.clear();
  const bool checked = number >= 2;  // the game's version and the closing line came with 2
  // Each flag says that its word was there and good, and a word that comes twice is judged by its
  // later value. `game` starts true for version 1, which has no such word and is not asked for
  // one.
  bool seed = false, steps = false, dt = false, save = false, level = false, game = !checked;
  while (!rest.empty()) {
    // At the top of each round `rest` begins at the space before the next word, as the version and
    // each value are cut off exactly at their end. Anything else means an odd header.
    if (rest.front() != ' ') return damaged("the header runs words together");
    rest.remove_prefix(1);
    size_t eq = rest.find('=');
    if (eq == std::string_view::npos) return damaged("a header word without a value");
    std::string_view key = rest.substr(0, eq);
    rest.remove_prefix(eq + 1);
    if (key == "level") {  // the last word: a path may hold spaces, but no control characters
      s.level = std::string(rest);
      level = !s.level.empty() && std::none_of(s.level.begin(), s.level.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
      });
      break;
    }
    std::string_view value = rest.substr(0, rest.find(' '));
    rest.remove_prefix(value.size());
    if (key == "seed") {
      seed = Parse(value, s.seed);
    } else if (key == "steps") {
      steps = Parse(value, s.steps) && s.steps >= 0;
    } else if (key == "dt") {
      // Written as two positive comparisons so that a NaN, which Parse accepts, fails them.
      dt = Parse(value, s.dt) && s.dt >= 1e-4f && s.dt <= 1.0f;
    } else if (key == "game" && checked) {
      s.game = std::string(value);
      game = GoodVersionWord(value);
    } else if (key == "save") {
      if (value != "-") {
        s.save = Base64Decode(value);
        // Base64Decode gives no value for bad text, so that is tested before the size.
        save = s.save && s.save->size() <= ReplayStart::kMaxSaveBytes;
      } else {
        save = true;
      }
    } else {
      return damaged(Concat("an unknown header word \"", Shown(key), "\""));
    }
  }
  if (!seed || !steps || !dt || !save || !level || !game)
    return damaged(Concat("a header without a good seed, steps, dt, ", checked ? "game, " : "", "save and level"));
  if (checked) {
    std::string_view closing;
    size_t at = LastLine(text, closing);
    // A closing line at 0 would be the header itself. Lines added after the real closing line make
    // one of them the last, which then lacks the prefix.
    if (at == 0 || !closing.starts_with(kClosing))
      return damaged("it does not end in its closing line: cut short, or lines were added after it");
    // The line is built again from the header's steps and all text before it, then compared whole,
    // so a changed header, event or hash is noticed alike.
    if (closing != ClosingLine(s.steps, std::string_view(text).substr(0, at)))
      return damaged("its lines do not match its closing line: cut or changed since it was written");
  }
  std::string eventsError;
  // The parser is given the whole text, with the header and the closing line in it, not just the
  // events.
  if (!script.Parse(text, name, eventsError)) return damaged(eventsError);
  start = std::move(s);
  return true;
}

// Empty when there is nothing to say. The format is tested first because a version 1 replay
// carries no game version, and comparing it would report a difference that means nothing.
std::string ReplayWarning(const ReplayStart& start, const std::string& name) {
  if (start.format < 2)
    return Concat(name, ": a replay of version ", start.format,
                  ", without a closing line or the game's version: it cannot be checked, and plays as it reads");
  if (start.game != GameVersion())
    return Concat(name, ": recorded by Lanehop ", start.game, ", played by Lanehop ", GameVersion(),
                  ": the run may go differently");
  return "";
}

// Works in two stages: the path as written must be relative and free of "..", then the file it
// really leads to must lie under the real assets directory. The returned path is the plain joined
// one, not the resolved one. An empty string means refused, with the reason in `error`.
std::string ReplayLevelPath(const std::string& assetRoot, const std::string& level, std::string& error) {
  namespace fs = std::filesystem;
  auto refuse = [&](std::string_view why) {
    error = Concat("its level \"", Shown(level), "\" ", why, "; a replay plays a file under the assets directory");
    return std::string();
  };
  if (level.empty() || level.front() == '/') return refuse("is not a relative path");
  for (const fs::path& part : fs::path(level))
    if (part == "..") return refuse("leads out of the assets directory (\"..\")");
  std::error_code ec;
  // The root is resolved too, since it may itself be reached through a link; comparing a resolved
  // file with an unresolved root would then refuse every level.
  fs::path rootReal = fs::canonical(assetRoot.empty() ? "." : assetRoot, ec);
  if (ec) return refuse(Concat("cannot be found: the assets directory ", assetRoot, ": ", ec.message()));
  std::string full = assetRoot.empty() ? level : Concat(assetRoot, "/", level);
  // Links are followed: the file itself must still lie inside the assets directory.
  fs::path real = fs::canonical(full, ec);
  if (ec) return refuse(Concat("cannot be found in ", assetRoot, ": ", ec.message()));
  // Compares path parts, not characters, so "/x/assets2/a" does not pass as lying in "/x/assets".
  // The file is inside exactly when the root's parts run out before a difference is found.
  auto [inRoot, inReal] = std::mismatch(rootReal.begin(), rootReal.end(), real.begin(), real.end());
  if (inRoot != rootReal.end()) return refuse("leads out of the assets directory through a link");
  return full;
}

// Lines recorded so far are kept, so one recording can run across several worlds. The known axis
// values are forgotten, so the first value set in the new world is written again even if it equals
// the last one. The input gets a bare pointer, so the recorder must outlive its use there.
void ReplayRecorder::Attach(World& world) {
  world.GetInput().SetRecorder(this);
  axes_.clear();
}

std::string ReplayRecorder::Text(const ReplayStart& start) const {
  std::string events;
  // Lines stamped after the last step the header counts are left out.
  for (const Line& line : lines_)
    if (line.step <= start.steps) events += Concat(line.step, " ", line.text, "\n");
  return ReplayText(start, events);
}

void ReplayRecorder::Add(std::string line) {
  if (full_) return;
  // The flat 12 is added because Text later puts the step number, a space and a newline around
  // each line.
  bytes_ += line.size() + 12;
  if (bytes_ > kMaxBytes) {
    // Stays set, so the error is logged once and later lines are dropped. The lines kept are then
    // an unbroken beginning of the run, never one with gaps.
    full_ = true;
    Log::Error(Concat("The replay of this run is too long to keep: it stops at step ", step_));
    return;
  }
  lines_.push_back({step_, std::move(line)});
}

void ReplayRecorder::Pressed(std::string_view button) { Add(Concat("press ", button)); }

void ReplayRecorder::Released(int mouseButton) { Add(Concat("release ", mouseButton)); }

void ReplayRecorder::AxisSet(std::string_view axis, float value) {
  // Done before the comparison, so values of 1.5 and then 2 count as the same held 1 and give one
  // line.
  value = std::clamp(value, -1.0f, 1.0f);  // as the input keeps it
  auto held = std::find_if(axes_.begin(), axes_.end(), [&](const auto& a) { return a.first == axis; });
  if (held != axes_.end() && held->second == value) return;  // the desktop sets it every frame
  if (held == axes_.end())
    axes_.emplace_back(std::string(axis), value);
  else
    held->second = value;
  Add(Concat("axis ", axis, " ", Number(value)));
}

// A button whose path cannot be written as one script word adds no line; the run goes on and the
// log says that the replay will differ.
void ReplayRecorder::Clicked(const SceneObject& button) {
  if (std::string path = PathOf(button); !path.empty())
    Add(Concat("click ", path));
  else
    Log::Error(Concat("The replay cannot name the button \"", button.Name(), "\" that was clicked: it will differ"));
}

void ReplayRecorder::Slid(const SceneObject& slider, float value) {
  if (std::string path = PathOf(slider); !path.empty())
    Add(Concat("slide ", path, " ", Number(value)));
  else
    Log::Error(Concat("The replay cannot name the slider \"", slider.Name(), "\" that was moved: it will differ"));
}

// Takes three bytes as one 24-bit number and writes it as four 6-bit letters, with '=' where the
// last group is short. The single byte 0x4D becomes 0x4D0000, whose first two letters are 19 and
// 16, so the text is "TQ==".
std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) n |= uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) n |= bytes[i + 2];
    text += kAlphabet[(n >> 18) & 63];
    text += kAlphabet[(n >> 12) & 63];
    text += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? kAlphabet[n & 63] : '=';
  }
  return text;
}

// Strict: the length must be a multiple of four, and line breaks, spaces and '=' anywhere but at
// the very end are refused. Empty text gives an empty vector, not a missing one.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    const char* at = std::find(kAlphabet, kAlphabet + 64, c);
    // The search ends at 64 to leave out the array's terminating null, which would otherwise count
    // as a letter.
    return at == kAlphabet + 64 ? -1 : static_cast<int>(at - kAlphabet);
  };
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    // Only the last group may be padded. "TQ==" has a pad of 2, so its last two letters count as 0
    // and one byte comes out; "T=Q=" has a pad of 1, and its first '=' is refused as a letter.
    int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=' && text[i + 3] == '=') : 0;
    uint32_t n = 0;
    for (int k = 0; k < 4; ++k) {
      int v = k >= 4 - pad ? 0 : value(text[i + k]);
      if (v < 0) return std::nullopt;
      n = n << 6 | static_cast<uint32_t>(v);
    }
    bytes.push_back(static_cast<uint8_t>(n >> 16));
    if (pad < 2) bytes.push_back(static_cast<uint8_t>(n >> 8));
    if (pad < 1) bytes.push_back(static_cast<uint8_t>(n));
  }
  return bytes;
}

// Writes the new file first and thins out the old ones after, so a failed write removes nothing.
// Returns the path written, or no value with the reason in `error`.
std::optional<std::string> ReplayShelf::Put(const std::string& text, std::time_t now, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  if (ec) {
    error = Concat("cannot make ", directory_, ": ", ec.message());
    return std::nullopt;
  }
  std::tm utc{};
  // UTC keeps the names in order when the local clock shifts, and the fixed-width fields let List
  // sort the stamps as plain text.
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%SZ", &utc);
  // Two runs ending in the same second: the later one takes the next free number.
  std::string path = Concat(directory_, "/", stamp, kSuffix);
  for (int n = 2; Storage::Exists(path); ++n) path = Concat(directory_, "/", stamp, "-", n, kSuffix);
  IoResult written = Storage::ReplaceAtomically(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  if (!written) {
    error = written.error;
    return std::nullopt;
  }
  std::vector<std::string> kept = List();
  // The list is oldest first, so the surplus is at its front: with kKept + 2 files, 0 and 1 go.
  // The sum on the left avoids subtracting from an unsigned size smaller than kKept. A file that
  // cannot be removed is passed over, as the new replay is already in place.
  for (size_t i = 0; i + kKept < kept.size(); ++i) std::filesystem::remove(kept[i], ec);
  return path;
}

std::vector<std::string> ReplayShelf::List() const {
  // By the stamp in the name, then by the number that follows it in the same second.
  struct Found {
    std::string stamp;
    int number;
    std::string path;
  };
  std::vector<Found> found;
  std::error_code ec;
  // A directory that is missing or cannot be read sets `ec` and gives an empty list.
  for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!it->is_regular_file(ec) || !name.ends_with(kSuffix)) continue;
    name.resize(name.size() - kSuffix.size());
    size_t dash = name.rfind('-');
    int number = 1;
    // A stamp has dashes of its own, so the final Z tells a plain name from a numbered one. A
    // stamp followed by "-10" splits into the stamp and 10, and as a number it sorts after "-2",
    // which text order would reverse. A plain name keeps 1 and comes first in its second.
    if (dash != std::string::npos && name.back() != 'Z' && Parse(std::string_view(name).substr(dash + 1), number))
      name.resize(dash);
    found.push_back({name, number, it->path().string()});
  }
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return std::tie(a.stamp, a.number) < std::tie(b.stamp, b.number); });
  std::vector<std::string> paths;
  for (Found& f : found) paths.push_back(std::move(f.path));
  return paths;
}

}  // namespace lh::app
