// The JSON summary of a run that --state-out writes, for scripts and tests. Its keys are
// fixed: frames, stage, score, gameTime, hitPoints, maxHitPoints, lives, cash, rank,
// highScore, moneyMultiplier, invincibilityTime, sounds, volume, superJumpCooldown, objects,
// screens, paused, errors, errorsOmitted. A key whose owner does not exist in the world is
// left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lh {
class World;
}

namespace lh::app {

// The error lines of a run for the report: the first kKept, each cut at kLongest bytes; the
// rest are only counted (errorsOmitted), so a level that logs every frame cannot fill memory.
class ErrorLines {
 public:
  static constexpr size_t kKept = 100;
  static constexpr size_t kLongest = 2000;

  void Add(std::string_view line);
  const std::vector<std::string>& Kept() const { return kept_; }
  int64_t Omitted() const { return omitted_; }

 private:
  std::vector<std::string> kept_;
  int64_t omitted_ = 0;
};

std::string StateReport(World& world, int64_t frames, const ErrorLines& errors);

}  // namespace lh::app
