// Feeds arbitrary bytes to the save-file reader. It must never crash; whatever it accepts must
// survive being written again and read back, bit for bit.
#include <bit>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const PlayerDataReadResult first = DecodePlayerData({data, size});
  // Exactly one of record and error, every time.
  if (first.data.has_value() == !first.error.empty()) std::abort();
  if (!first.data) return 0;

  const std::vector<uint8_t> bytes = EncodePlayerData(*first.data);
  const PlayerDataReadResult second = DecodePlayerData(bytes);
  if (!second.data || !SameRecord(*first.data, *second.data)) std::abort();
  return 0;
}
