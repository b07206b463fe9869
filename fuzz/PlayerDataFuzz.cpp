// Feeds arbitrary bytes to the save-file reader. It must never crash; whatever it accepts must
// survive being written again and read back, bit for bit, and bringing it into range must leave
// every value in range in one pass, whatever the fallback.
#include <bit>
#include <cmath>
#include <limits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "persistence/NrbfCodec.h"

namespace {

// Floats by their bits: a NaN read from a file must come back as the same NaN.
bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

bool SameRecord(const PlayerData& a, const PlayerData& b) {
  return a.level == b.level && a.money == b.money &&
         a.extraMoneyMultiplier == b.extraMoneyMultiplier &&
         SameBits(a.InvincibilityTime, b.InvincibilityTime) && a.highScore == b.highScore &&
         a.maxHitPoints == b.maxHitPoints && SameBits(a.superJumpCooldown, b.superJumpCooldown) &&
         a.templatesBought == b.templatesBought && a.templateEquipped == b.templateEquipped &&
         SameBits(a.volume, b.volume) && a.sounds == b.sounds && a.fancyGraphics == b.fancyGraphics;
}

bool InRange(const PlayerData& d) {
  using namespace save_ranges;
  auto within = [](float v, float low, float high) { return std::isfinite(v) && v >= low && v <= high; };
  int32_t e = d.templateEquipped;
  for (int32_t i = 0; i < 10; ++i)
    if (d.templatesBought[i] != i && d.templatesBought[i] != -1 && d.templatesBought[i] != 0) return false;
  return d.level >= 0 && d.level <= kMaxRank && d.money >= 0 && d.highScore >= 0 && d.highScore <= kMaxHighScore &&
         d.extraMoneyMultiplier >= kMinMultiplier &&
         d.extraMoneyMultiplier <= kMaxMultiplier && d.maxHitPoints >= kMinMaxHitPoints &&
         d.maxHitPoints <= kMaxMaxHitPoints && within(d.InvincibilityTime, kMinInvincibility, kMaxInvincibility) &&
         within(d.superJumpCooldown, 0.0f, kMaxCooldown) && d.superJumpCooldown > 0.0f && within(d.volume, 0.0f, 1.0f) &&
         (e == -1 || (e >= 0 && e < 10 && d.templatesBought[e] == e));
}

void CheckRanges(const PlayerData& loaded, const PlayerData& fallback) {
  PlayerData ranged = loaded;
  BringIntoRange(ranged, fallback);
  if (!InRange(ranged)) std::abort();
  PlayerData again = ranged;
  if (!BringIntoRange(again, fallback).empty() || !SameRecord(again, ranged)) std::abort();
  // Only out-of-range values change.
  if (InRange(loaded) && !SameRecord(ranged, loaded)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const PlayerDataReadResult first = DecodePlayerData({data, size});
  // Exactly one of record and error, every time.
  if (first.data.has_value() == !first.error.empty()) std::abort();
  if (!first.data) return 0;

  const std::vector<uint8_t> bytes = EncodePlayerData(*first.data);
  const PlayerDataReadResult second = DecodePlayerData(bytes);
  if (!second.data || !SameRecord(*first.data, *second.data)) std::abort();

  const float nan = std::numeric_limits<float>::quiet_NaN();
  CheckRanges(*first.data, PlayerData{.InvincibilityTime = 3.0f, .superJumpCooldown = 1.3f, .volume = 0.6f});
  CheckRanges(*first.data, PlayerData{.InvincibilityTime = nan, .superJumpCooldown = -1.0f, .volume = 1e30f});
  CheckRanges(*first.data, *first.data);  // a damaged fallback too
  return 0;
}
