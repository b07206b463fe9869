// The record of the game as it stands, and the game's way to save and load it.
//
// A save is built from the shared wallet, the player, the UI manager's settings, the jump
// controller and the skins screen. Some of them apply their stored values late (the UI
// manager and the jump controller in their start hooks, the skins screen at its first
// showing), so a save made before then, a quit in the first frame for instance, keeps the
// stored value of each field whose owner has not applied it yet instead of writing defaults
// over the player's own.
#pragma once

#include "persistence/PlayerData.h"

class MainPlayer;
namespace lh {
class Behaviour;
}

struct GameSave {
  PlayerData record;
  SaveFields keepStored;  // fields not applied yet: the save keeps what the file holds
};

class GameRecord {
 public:
  // The fields the UI manager applies from the record: invincibility length, sound switch, volume.
  static constexpr SaveFields kSettings = SaveField::InvincibilityTime | SaveField::sounds | SaveField::volume;

  // What a save holds now, with `player`'s maximum of hit points and jump controller.
  static GameSave Of(const MainPlayer& player);
  // A new game's record: the starting wallet, 100 hit points, a cooldown of 1.3, and the
  // settings and skins the game holds now.
  static PlayerData Starting();

  // Saves the game's progress with `player`; with none, nothing is saved and one line says so.
  static void Save(const MainPlayer* player);
  // The stored record, read afresh (a new game's when there is none; the running game's
  // money and rank then start over too).
  static PlayerData Load();
  // As Load, for `owner`, which applies `fields` of the record at once: from now on, while
  // `owner` lives, saves take those fields from the game.
  static PlayerData Load(SaveFields fields, lh::Behaviour& owner);
};
