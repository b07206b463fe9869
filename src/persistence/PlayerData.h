// The saved record: everything the game keeps between runs, one record per save file.
// The field names and their order are those of the file; the codec reads them back by name.
#pragma once

#include <array>
#include <cstdint>

class MainPlayer;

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

  // The record of the game as it stands: the shared wallet, `player`'s maximum of hit points
  // and super-jump cooldown (1.3 when it is on no live object), the invincibility length, the
  // skins of the customization screen and the sound settings.
  static PlayerData FromGame(const MainPlayer& player);
};
