/*
 * Writes the script into the scratch directory, runs the game on it and parses the report it
 * leaves. Both functions read files from that directory, so a second launch on it starts from the
 * save of the first.
 */
#include "support/ScriptedRun.h"

#include <gtest/gtest.h>

namespace lhtest {

nlohmann::json ScriptedReport(const ScratchDir& scratch, int frames, const std::string& script,
                              const std::vector<std::string>& extra) {
  WriteFile(scratch / "input.txt", script);
  std::string path = (scratch / "state.json").string();
  std::vector<std::string> args = {
      "--headless",  "--frames", std::to_string(frames), "--input", (scratch / "input.txt").string(),
      "--state-out", path};
  args.insert(args.end(), extra.begin(), extra.end());
  ProcessResult r = RunGame(args, scratch);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Without exceptions, a missing or malformed report comes back as a discarded JSON value.
  return nlohmann::json::parse(ReadFile(path), nullptr, false);
}

PlayerDataReadResult ReadSave(const ScratchDir& scratch) {
  std::string bytes = ReadFile(scratch / "data/player.fun");
  return DecodePlayerData({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace lhtest
