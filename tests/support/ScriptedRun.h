// Launches of the built game driven by a script, read back by their state report and by the
// save file they leave, for the end-to-end tests.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "persistence/NrbfCodec.h"
#include "support/Process.h"

namespace lhtest {

// The state report after `frames` headless frames of `script` (or until the script quits), on
// the scratch data directory as it stands; `extra` are further options.
nlohmann::json ScriptedReport(const ScratchDir& scratch, int frames, const std::string& script,
                              const std::vector<std::string>& extra = {});

// The save file the launches left in the scratch data directory, decoded.
PlayerDataReadResult ReadSave(const ScratchDir& scratch);

}  // namespace lhtest
