// The saved record: everything the game keeps between runs, one record per save file.
// The field names and their order are those of the file; the codec reads them back by name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A plain aggregate: the game fills every field from its state before saving, and the reader
// fills every field from the file, so the zero defaults only matter for a record built by hand.
struct PlayerData {
  int32_t level = 0;  // the player's rank
  int32_t money = 0;
  int32_t extraMoneyMultiplier = 0;
  float InvincibilityTime = 0.0f;  // seconds
  int32_t highScore = 0;
  int32_t maxHitPoints = 0;
  float superJumpCooldown = 0.0f;  // seconds
  // Entry i is i when skin slot i is bought; any other value means not bought.
  std::array<int32_t, 10> templatesBought{};
  int32_t templateEquipped = 0;  // the skin slot worn, -1 for none
  float volume = 0.0f;
  bool sounds = false;
  bool fancyGraphics = false;  // always saved as false; nothing reads it

  bool operator==(const PlayerData&) const = default;
};

// The fields of the record, one bit each.
enum class SaveField : uint32_t {
  level = 1u << 0,
  money = 1u << 1,
  extraMoneyMultiplier = 1u << 2,
  InvincibilityTime = 1u << 3,
  highScore = 1u << 4,
  maxHitPoints = 1u << 5,
  superJumpCooldown = 1u << 6,
  templatesBought = 1u << 7,
  templateEquipped = 1u << 8,
  volume = 1u << 9,
  sounds = 1u << 10,
  fancyGraphics = 1u << 11,
};

// A set of fields of the record.
class SaveFields {
 public:
  constexpr SaveFields() = default;
  constexpr SaveFields(SaveField field) : bits_(static_cast<uint32_t>(field)) {}
  constexpr SaveFields operator|(SaveFields other) const { return FromBits(bits_ | other.bits_); }
  constexpr SaveFields& operator|=(SaveFields other) { return *this = *this | other; }
  constexpr SaveFields operator-(SaveFields other) const { return FromBits(bits_ & ~other.bits_); }
  constexpr bool Has(SaveField field) const { return (bits_ & static_cast<uint32_t>(field)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr bool operator==(const SaveFields&) const = default;

 private:
  static constexpr SaveFields FromBits(uint32_t bits) {
    SaveFields f;
    f.bits_ = bits;
    return f;
  }
  uint32_t bits_ = 0;
};
constexpr SaveFields operator|(SaveField a, SaveField b) { return SaveFields(a) | b; }

// Copies the fields in `fields` from `from` into `into`.
void CopyFields(PlayerData& into, const PlayerData& from, SaveFields fields);

// The ranges a loaded value must lie in: what the game can produce and use. There is no
// checksum in the file, so a damaged byte can decode to anything.
namespace save_ranges {
// Rank and best score only grow with play, so their bounds are what no amount of play
// reaches: a rank comes with each filled segment of the rank bar, which starts again at every
// launch (its first rank takes 1000 points, over three minutes of a run), so a few dozen an
// hour at the very most; a million is a lifetime of play. The score rises by one point every
// 0.2 s of a run (a few bonus points besides): 100 million is over 200 days of one run.
inline constexpr int32_t kMaxRank = 999'999;
inline constexpr int32_t kMaxHighScore = 99'999'999;
inline constexpr int32_t kMinMaxHitPoints = 1;  // 0 would end every run in its first frame
inline constexpr int32_t kMaxMaxHitPoints = 999;  // no body holds more hit points
inline constexpr int32_t kMinMultiplier = 1;
inline constexpr int32_t kMaxMultiplier = 5;  // the shop's last money tier
inline constexpr float kMinInvincibility = 3.0f;  // seconds, without and with every upgrade
inline constexpr float kMaxInvincibility = 7.0f;
inline constexpr float kMaxCooldown = 1.3f;  // seconds; the cooldown is above 0
}  // namespace save_ranges

// One loaded value that lay outside its range, and the value used instead.
struct OutOfRange {
  std::string field;  // "templatesBought[3]" for an entry of the list
  std::string was, now;
};

// Brings every value of `data` into its range: integers and finite floats to the nearest
// bound, a bought-skin entry to -1 unless it is its own index (bought) or one of the two
// values the game writes for a skin not bought (-1, and 0 before the skins screen ever
// showed), the equipped skin to -1 unless it is a bought one. A float that is not finite, and
// a cooldown of 0 or less, has no nearest value: it takes `fallback`'s (a new game's).
// Everything else is kept. Returns what was changed, in field order.
std::vector<OutOfRange> BringIntoRange(PlayerData& data, const PlayerData& fallback);
