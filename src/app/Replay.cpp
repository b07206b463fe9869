/*
 * Turns a run's start and input into text and back, and keeps such texts as files. The recorder
 * turns input events into script lines under the step last given to SetStep, so the step must be
 * set before its input arrives; Text then puts the header in front of them. Reading goes the other
 * way: ParseReplay takes the header apart itself and leaves the events to ScriptedInput.
 * ReplayShelf relies on its file names alone for the age of a replay, so the naming in Put and the
 * reading in List must change together.
 */
#include "app/Replay.h"

#include <algorithm>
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
constexpr std::string_view kSuffix = ".replay";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));  // nine digits: a float read back whole
  return text;
}

// The object's path from its root, as a script names it ("Canvas/MainMenu/Play"); empty when
// a name would not read back as one word of a script line.
std::string PathOf(const SceneObject& object) {
  // Ancestors are checked as well, since their names are part of the path: a parent called "Main
  // Menu" would split the script line, and a "/" inside a name would read as one more level.
  for (const SceneObject* o = &object; o; o = o->Parent())
    if (o->Name().empty() || o->Name().find_first_of(" \t\r\n#/") != std::string::npos) return "";
  return object.Path();
}

template <class T>
bool Parse(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

// The level goes last because it may hold spaces and the reader takes the rest of the line for it.
// "-" stands for no save, while a save of zero bytes is written as nothing after "save="; the dash
// is not in the base64 alphabet, so the two cannot be confused.
std::string ReplayHeader(const ReplayStart& s) {
  return Concat(kMagic, ReplayStart::kVersion, " seed=", s.seed, " steps=", s.steps, " dt=", Number(s.dt),
                " save=", s.save ? Base64Encode(*s.save) : std::string("-"), " level=", s.level);
}

bool LoadReplay(const std::string& path, ReplayStart& start, ScriptedInput& script, std::string& error) {
  std::string text;
  if (!ReadInputFile(path, "replay", ScriptedInput::kMaxBytes, text, error)) return false;
  return ParseReplay(text, path, start, script, error);
}

// Fills a local ReplayStart and moves it into `start` only after the events have parsed too, so on
// false `start` still holds what it held before.
bool ParseReplay(const std::string& text, const std::string& name, ReplayStart& start, ScriptedInput& script,
                 std::string& error) {
  std::string_view first = std::string_view(text).substr(0, text.find('\n'));
  // With CRLF line ends the "\r" would otherwise become part of the level's name.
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
  if (number != ReplayStart::kVersion)
    return damaged(Concat("version ", version, "; this game plays version ", ReplayStart::kVersion));
  // Leaves the space after the version in place, because the loop expects one before each word.
  rest.remove_prefix(version.size());

  ReplayStart s;
  bool seed = false, steps = false, dt = false, save = false, level = false;
  while (!rest.empty()) {
    if (rest.front() != ' ') return damaged("the header runs words together");
    rest.remove_prefix(1);
    // From " seed=7 steps=3600" the space is dropped, the key is "seed", the value "7", and "
    // steps=3600" is left for the next turn. Words are parted by a single space: a second one
    // would stay in the key and make it unknown.
    size_t eq = rest.find('=');
    if (eq == std::string_view::npos) return damaged("a header word without a value");
    std::string_view key = rest.substr(0, eq);
    rest.remove_prefix(eq + 1);
    if (key == "level") {  // the last word: a path may hold spaces
      s.level = std::string(rest);
      level = !s.level.empty();
      break;
    }
    std::string_view value = rest.substr(0, rest.find(' '));
    rest.remove_prefix(value.size());
    if (key == "seed") {
      seed = Parse(value, s.seed);
    } else if (key == "steps") {
      steps = Parse(value, s.steps) && s.steps >= 0;
    } else if (key == "dt") {
      // Written as what must hold, not as what is refused: Parse accepts "nan", and both
      // comparisons are false for it.
      dt = Parse(value, s.dt) && s.dt >= 1e-4f && s.dt <= 1.0f;
    } else if (key == "save") {
      if (value != "-") {
        s.save = Base64Decode(value);
        save = s.save && s.save->size() <= ReplayStart::kMaxSaveBytes;
      } else {
        save = true;
      }
    } else {
      return damaged(Concat("an unknown header word \"", key, "\""));
    }
  }
  // A flag is false for a word that is absent and for one whose value was bad, so this one test
  // covers both.
  if (!seed || !steps || !dt || !save || !level)
    return damaged("a header without a good seed, steps, dt, save and level");
  std::string eventsError;
  if (!script.Parse(text, name, eventsError)) return damaged(eventsError);
  start = std::move(s);
  return true;
}

// The lines, the step and the byte count are kept, so one recording runs on across level switches.
// The input reports to this object, which must therefore be alive while that input is in use.
void ReplayRecorder::Attach(World& world) {
  world.GetInput().SetRecorder(this);
  axes_.clear();
}

// Events heard for a step that has not run are left out: with steps=3600 a line at step 3601 is
// skipped. Nothing is cleared, so this can be called again as the run goes on.
std::string ReplayRecorder::Text(const ReplayStart& start) const {
  std::string text = ReplayHeader(start) + "\n";
  for (const Line& line : lines_)
    if (line.step <= start.steps) text += Concat(line.step, " ", line.text, "\n");
  return text;
}

// Once full, even a line short enough to fit is dropped, so what is kept is the beginning of the
// run without a gap. "release 0" counts as 9 + 12 = 21 bytes.
void ReplayRecorder::Add(std::string line) {
  if (full_) return;
  bytes_ += line.size() + 12;
  if (bytes_ > kMaxBytes) {
    full_ = true;
    Log::Error(Concat("The replay of this run is too long to keep: it stops at step ", step_));
    return;
  }
  lines_.push_back({step_, std::move(line)});
}

void ReplayRecorder::Pressed(std::string_view button) { Add(Concat("press ", button)); }

void ReplayRecorder::Released(int mouseButton) { Add(Concat("release ", mouseButton)); }

// Writes a line only when the clamped value changes, so playback depends on an axis holding its
// value between lines. Values 0, 0, 1.5, 1 give two lines, 0 and 1; the first 0 is written because
// no value is held yet.
void ReplayRecorder::AxisSet(std::string_view axis, float value) {
  value = std::clamp(value, -1.0f, 1.0f);  // as the input keeps it
  auto held = std::find_if(axes_.begin(), axes_.end(), [&](const auto& a) { return a.first == axis; });
  if (held != axes_.end() && held->second == value) return;  // the desktop sets it every frame
  if (held == axes_.end())
    axes_.emplace_back(std::string(axis), value);
  else
    held->second = value;
  Add(Concat("axis ", axis, " ", Number(value)));
}

void ReplayRecorder::Clicked(const SceneObject& button) {
  if (std::string path = PathOf(button); !path.empty())
    Add(Concat("click ", path));
  else
    Log::Error(Concat("The replay cannot name the button \"", button.Name(), "\" that was clicked: it will differ"));
}

// Unlike an axis, a slider gets a line for each call, with the value neither clamped nor compared
// with the last one.
void ReplayRecorder::Slid(const SceneObject& slider, float value) {
  if (std::string path = PathOf(slider); !path.empty())
    Add(Concat("slide ", path, " ", Number(value)));
  else
    Log::Error(Concat("The replay cannot name the slider \"", slider.Name(), "\" that was moved: it will differ"));
}

// Packs three bytes into 24 bits and cuts them into four 6-bit indexes. Bytes 4D 61 give n =
// 4D6100, indexes 19, 22 and 4, and so "TWE=": the absent byte leaves zero bits and its character
// becomes "=".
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

// Accepts whole groups of four and no white space. Empty text gives an empty vector, not nullopt,
// which keeps an empty save apart from a damaged one.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  auto value = [](char c) -> int {
    // The search stops at 64 to leave out the array's closing NUL, which would otherwise pass as a
    // 65th digit.
    const char* at = std::find(kAlphabet, kAlphabet + 64, c);
    return at == kAlphabet + 64 ? -1 : static_cast<int>(at - kAlphabet);
  };
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    // Padding counts only at the end of the last group: "TWE=" has 1 and "TQ==" has 2. In "TQ=A"
    // it is 0, so the "=" is looked up as a digit and the text refused.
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

std::optional<std::string> ReplayShelf::Put(const std::string& text, std::time_t now, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(directory_, ec);
  if (ec) {
    error = Concat("cannot make ", directory_, ": ", ec.message());
    return std::nullopt;
  }
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  // Fields of fixed width in UTC make the order of names the order of time, with no jump when
  // local clocks change. List tells a plain stamp from a numbered one by the closing Z.
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H-%M-%SZ", &utc);
  // Two runs ending in the same second: the later one takes the next free number.
  std::string path = Concat(directory_, "/", stamp, kSuffix);
  // Numbers start at 2 because List counts a name without one as 1.
  for (int n = 2; Storage::Exists(path); ++n) path = Concat(directory_, "/", stamp, "-", n, kSuffix);
  IoResult written = Storage::ReplaceAtomically(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  if (!written) {
    error = written.error;
    return std::nullopt;
  }
  std::vector<std::string> kept = List();
  // Adding kKept to `i` avoids subtracting it from a smaller unsigned size. With 22 files the
  // first two go; with 5 none do. A file that cannot be removed is passed over and does not fail
  // the Put.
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
  // The error_code forms do not throw: a directory that does not exist gives an empty list, and a
  // failed increment ends the walk with what was found so far.
  for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!it->is_regular_file(ec) || !name.ends_with(kSuffix)) continue;
    name.resize(name.size() - kSuffix.size());
    size_t dash = name.rfind('-');
    int number = 1;
    // The stamp has dashes of its own, so a name ending in Z is left whole; one ending in "05Z-2"
    // is cut to the stamp, with number 2. The dash test comes first because a file called just
    // ".replay" leaves an empty name, on which back() is not allowed.
    if (dash != std::string::npos && name.back() != 'Z' && Parse(std::string_view(name).substr(dash + 1), number))
      name.resize(dash);
    found.push_back({name, number, it->path().string()});
  }
  // The number is compared as an integer, so 10 comes after 9; as text "-10" would sort before
  // "-2".
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return std::tie(a.stamp, a.number) < std::tie(b.stamp, b.number); });
  std::vector<std::string> paths;
  for (Found& f : found) paths.push_back(std::move(f.path));
  return paths;
}

}  // namespace lh::app
