/*
 * Copies chosen fields between records and repairs loaded values, with no file access or logging.
 * BringIntoRange runs the fields through the Clamp overloads or its own tests, and each repair
 * goes through Change, which overwrites the value and adds an entry to one shared list. SaveSystem
 * logs that list when loading and ignores it when saving, where CopyFields then takes the repaired
 * stored values.
 */
#include "persistence/PlayerData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string Text(int32_t value) { return std::to_string(value); }

std::string Text(float value) {
  char text[32];
  // %g keeps six significant digits, so a value just above a bound can read the same as the bound:
  // 1.3000001 gives "1.3". NaN and infinity print as words.
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

template <class T>
void Change(std::vector<OutOfRange>& changes, std::string field, T& value, T now) {
  // The old value must be turned into text before the assignment below overwrites it.
  changes.push_back({std::move(field), Text(value), Text(now)});
  value = now;
}

void Clamp(std::vector<OutOfRange>& changes, const char* field, int32_t& value, int32_t low, int32_t high) {
  // With low <= high at most one of the two tests fires, so a field is reported once.
  if (value < low) Change(changes, field, value, low);
  if (value > high) Change(changes, field, value, high);
}

// A fallback that is itself out of range is brought in as well.
float InRange(float fallback, float low, float high) { return std::isfinite(fallback) ? std::clamp(fallback, low, high) : low; }

void Clamp(std::vector<OutOfRange>& changes, const char* field, float& value, float low, float high, float fallback) {
  // This has to come first: NaN compares false with both bounds and would pass through unchanged.
  if (!std::isfinite(value)) return Change(changes, field, value, InRange(fallback, low, high));
  if (value < low) Change(changes, field, value, low);
  if (value > high) Change(changes, field, value, high);
}

}  // namespace

void CopyFields(PlayerData& into, const PlayerData& from, SaveFields fields) {
  // Generic because the member pointers differ in type; templatesBought is copied as a whole
  // array. A field without a line below would silently keep the value in `into`.
  auto copy = [&](SaveField field, auto member) {
    if (fields.Has(field)) into.*member = from.*member;
  };
  copy(SaveField::level, &PlayerData::level);
  copy(SaveField::money, &PlayerData::money);
  copy(SaveField::extraMoneyMultiplier, &PlayerData::extraMoneyMultiplier);
  copy(SaveField::InvincibilityTime, &PlayerData::InvincibilityTime);
  copy(SaveField::highScore, &PlayerData::highScore);
  copy(SaveField::maxHitPoints, &PlayerData::maxHitPoints);
  copy(SaveField::superJumpCooldown, &PlayerData::superJumpCooldown);
  copy(SaveField::templatesBought, &PlayerData::templatesBought);
  copy(SaveField::templateEquipped, &PlayerData::templateEquipped);
  copy(SaveField::volume, &PlayerData::volume);
  copy(SaveField::sounds, &PlayerData::sounds);
  copy(SaveField::fancyGraphics, &PlayerData::fancyGraphics);
}

std::vector<OutOfRange> BringIntoRange(PlayerData& data, const PlayerData& fallback) {
  using namespace save_ranges;
  std::vector<OutOfRange> changes;
  Clamp(changes, "level", data.level, 0, kMaxRank);
  // Only the lower bound can act here, as no int32_t exceeds INT32_MAX: -5 becomes 0.
  Clamp(changes, "money", data.money, 0, INT32_MAX);
  Clamp(changes, "extraMoneyMultiplier", data.extraMoneyMultiplier, kMinMultiplier, kMaxMultiplier);
  Clamp(changes, "InvincibilityTime", data.InvincibilityTime, kMinInvincibility, kMaxInvincibility,
        fallback.InvincibilityTime);
  Clamp(changes, "highScore", data.highScore, 0, kMaxHighScore);
  Clamp(changes, "maxHitPoints", data.maxHitPoints, kMinMaxHitPoints, kMaxMaxHitPoints);
  // (0, 1.3]: a cooldown of 0 or less would make the super jump always ready.
  if (!std::isfinite(data.superJumpCooldown) || data.superJumpCooldown <= 0.0f)
    Change(changes, "superJumpCooldown", data.superJumpCooldown,
           std::isfinite(fallback.superJumpCooldown) && fallback.superJumpCooldown > 0.0f
               ? std::min(fallback.superJumpCooldown, kMaxCooldown)
               : kMaxCooldown);
  else if (data.superJumpCooldown > kMaxCooldown)
    Change(changes, "superJumpCooldown", data.superJumpCooldown, kMaxCooldown);
  for (int32_t i = 0; i < static_cast<int32_t>(data.templatesBought.size()); ++i) {
    int32_t& entry = data.templatesBought[i];
    // At i = 3, the entries 3, -1 and 0 stay and 7 becomes -1. At i = 0, a 0 is the slot's own
    // index and so means bought.
    if (entry != i && entry != -1 && entry != 0)
      Change(changes, "templatesBought[" + std::to_string(i) + "]", entry, -1);
  }
  int32_t e = data.templateEquipped;
  // The bounds tests must precede the indexing, since a damaged file can hold any number: 12 stops
  // at the size test and becomes -1.
  bool bought = e >= 0 && e < static_cast<int32_t>(data.templatesBought.size()) && data.templatesBought[e] == e;
  if (e != -1 && !bought) Change(changes, "templateEquipped", data.templateEquipped, -1);
  Clamp(changes, "volume", data.volume, 0.0f, 1.0f, fallback.volume);
  return changes;
}
