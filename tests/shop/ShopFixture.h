// A game for the shop screens: a saved record written before the game starts, the player with
// its jump controller, the game manager that applies the save to it, and a picture registry
// whose pictures are named after its fields.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "support/GameFixture.h"

#include "gameflow/GameManager.h"
#include "persistence/NrbfCodec.h"
#include "gameflow/GameRecord.h"
#include "persistence/SaveSystem.h"
#include "platform/Storage.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "shop/GameAssets.h"

namespace lhtest {

class ShopTest : public GameTest {
 protected:
  ShopTest() { AddPictureRegistry(); }

  // Changes the save file (the starting record when there is none) before the game reads it.
  void Save(const std::function<void(PlayerData&)>& change) {
    PlayerData d = GameRecord::Load();
    change(d);
    ASSERT_TRUE(lh::Storage::ReplaceAtomically(SavePath(), EncodePlayerData(d)));
  }

  // The player and the game manager, started: the save is applied and the jump controller
  // has its cooldown from it.
  void StartPlayer() {
    lh::SceneObject& p = world.Create("Player");
    p.SetActive(false);
    hero = &p.AddComponent<lh::SpriteDisplay>();
    hero->sprite = Picture("hero");
    jump = &p.AddComponent<Jump>();
    jump->airTimeDecrease = 0.05f;
    player = &p.AddComponent<MainPlayer>();
    player->hitPoints = 100;
    p.SetActive(true);
    gm = &StartGame(&p);
    Step();
    GameManager::time = 1e9f;  // the score clock held still
  }

  static lh::SpriteRef Picture(const std::string& name) {
    return std::make_shared<lh::Sprite>("sprites/" + name + ".svg", name);
  }
  static std::string NameOf(const lh::SpriteRef& sprite) { return sprite ? sprite->Name() : "none"; }

  MainPlayer* player = nullptr;
  Jump* jump = nullptr;
  lh::SpriteDisplay* hero = nullptr;
  GameManager* gm = nullptr;

 private:
  void AddPictureRegistry() {
    lh::SceneObject& t = world.CreateTemplate("GameAssets");
    GameAssets& a = t.AddComponent<GameAssets>();
    struct Named {
      lh::SpriteRef GameAssets::*field;
      const char* name;
    };
    const Named pictures[] = {
        {&GameAssets::s_ExtraHealth_1, "s_ExtraHealth_1"}, {&GameAssets::s_ExtraHealth_2, "s_ExtraHealth_2"},
        {&GameAssets::s_ExtraHealth_3, "s_ExtraHealth_3"}, {&GameAssets::s_ExtraHealth_4, "s_ExtraHealth_4"},
        {&GameAssets::s_ExtraMoney_1, "s_ExtraMoney_1"},   {&GameAssets::s_ExtraMoney_2, "s_ExtraMoney_2"},
        {&GameAssets::s_ExtraMoney_3, "s_ExtraMoney_3"},   {&GameAssets::s_ExtraMoney_4, "s_ExtraMoney_4"},
        {&GameAssets::s_Speed, "s_Speed"},                 {&GameAssets::s_JumpCooldown, "s_JumpCooldown"},
        {&GameAssets::s_MoneyBag, "s_MoneyBag"},           {&GameAssets::s_WhiteBoi, "s_WhiteBoi"},
        {&GameAssets::s_RedBoi, "s_RedBoi"},               {&GameAssets::s_PurpleBoi, "s_PurpleBoi"},
        {&GameAssets::s_DarkBlueBoi, "s_DarkBlueBoi"},     {&GameAssets::s_SkyBlueBoi, "s_SkyBlueBoi"},
        {&GameAssets::s_LimeBoi, "s_LimeBoi"},             {&GameAssets::s_LemonBoi, "s_LemonBoi"},
        {&GameAssets::s_OrangeBoi, "s_OrangeBoi"},         {&GameAssets::s_BrownBoi, "s_BrownBoi"},
        {&GameAssets::s_BlackBoi, "s_BlackBoi"},
    };
    for (const Named& n : pictures) a.*(n.field) = Picture(n.name);
    world.GetAssets().AddTemplate("UI/GameAssets/GameObject", t);
  }
};

}  // namespace lhtest
