// The JSON summary of a run that --state-out writes, for scripts and tests. Its keys are
// fixed: frames, stage, score, gameTime, hitPoints, maxHitPoints, lives, cash, rank,
// highScore, moneyMultiplier, invincibilityTime, superJumpCooldown, objects, errors.
// A key whose owner does not exist in the world is left out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lh {
class World;
}

namespace lh::app {

std::string StateReport(World& world, int64_t frames, const std::vector<std::string>& errors);

}  // namespace lh::app
