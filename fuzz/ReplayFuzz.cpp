// Feeds arbitrary bytes to the replay reader (the header, the closing line and the script lines
// between). It must never crash; it reads a replay or says in one line what is wrong, leaving
// the start as it was; a start it reads is written again and read back the same; and a checked
// replay with any one byte before its closing line changed, or cut at its closing line, is
// refused.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Replay.h"
#include "app/ScriptedInput.h"
#include "gameflow/GameControls.h"

namespace {

using lh::app::ReplayStart;

bool SameStart(const ReplayStart& a, const ReplayStart& b) {
  return a.seed == b.seed && a.steps == b.steps && std::bit_cast<uint32_t>(a.dt) == std::bit_cast<uint32_t>(b.dt) &&
         a.save == b.save && a.level == b.level && a.game == b.game && a.format == b.format;
}

// Reads `text`, holding the reader to its promises about the error line.
bool Reads(const std::string& text, ReplayStart& start) {
  const ReplayStart before = start;
  lh::app::ScriptedInput script;
  std::string error;
  bool read = lh::app::ParseReplay(text, "fuzz.replay", start, script, error);
  if (read != error.empty()) std::abort();
  if (!read && (!error.starts_with("fuzz.replay") || error.find('\n') != std::string::npos)) std::abort();
  if (!read && !SameStart(start, before)) std::abort();
  return read;
}

// Where the last line that is not blank starts.
size_t LastLineStart(const std::string& text) {
  size_t end = text.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return 0;
  size_t newline = text.rfind('\n', end);
  return newline == std::string::npos ? 0 : newline + 1;
}

}  // namespace

// A script's key lines are read against the game's keys.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseGameControls();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ReplayStart start;
  start.seed = 12345;
  start.level = "untouched";
  if (!Reads(text, start)) return 0;

  // This game writing the start again: read back the same, as a file of its own version.
  ReplayStart written = start;
  written.format = ReplayStart::kVersion;
  if (written.game.empty()) written.game = lh::app::GameVersion();  // a version 1 file names none
  ReplayStart again;
  if (!Reads(lh::app::ReplayText(written, "1 release 0\n"), again) || !SameStart(again, written)) std::abort();

  if (start.format < 2) return 0;  // no closing line to check it by
  const size_t closing = LastLineStart(text);
  if (closing == 0) std::abort();  // a checked replay ends in its closing line
  // One byte before the closing line changed (never to or from a line break): the hash of the
  // lines differs, so the file is refused.
  size_t at = 0;
  for (uint8_t b : text) at = at * 31 + b;
  at %= closing;
  std::string changed = text;
  changed[at] = static_cast<char>(changed[at] ^ (1 << (size % 8)));
  auto isBreak = [](char c) { return c == '\n' || c == '\r'; };
  ReplayStart scratch;
  if (!isBreak(text[at]) && !isBreak(changed[at]) && Reads(changed, scratch)) std::abort();
  // Cut at the closing line: refused, unless the line before it closes a replay too.
  const std::string cut = text.substr(0, closing);
  if (Reads(cut, scratch) && cut.compare(LastLineStart(cut), 14, "# lanehop end ") != 0) std::abort();
  return 0;
}
