/*
 * Fills the global class registry that ties level-file names to C++ classes and lets buttons call
 * chosen methods by name. RegisterGameClasses sets up the controls, adds the engine's classes and
 * then the game's own, chaining an Op for each callable method. ResetGameStatics runs that
 * registration and then has the registry reset the class-wide values. A new game class needs an
 * entry here before a level file can name it or the reset can reach it.
 */
#include "registry/GameClasses.h"

#include "audio/AudioManager.h"
#include "combat/Damage.h"
#include "combat/Enemy.h"
#include "combat/InteractiveBody.h"
#include "combat/LifeTime.h"
#include "combat/Obstacle.h"
#include "combat/PickUp.h"
#include "feedback/DeathMoment.h"
#include "feedback/HitFeedback.h"
#include "feedback/PickupFeedback.h"
#include "feedback/ScrollPace.h"
#include "feedback/ShieldBubble.h"
#include "feedback/SuperJumpTrail.h"
#include "gameflow/GameControls.h"
#include "gameflow/GameManager.h"
#include "movement/MoveBetweenTargets.h"
#include "movement/MoveFollowLeader.h"
#include "movement/MoveFollowPath.h"
#include "movement/MoveInCircle.h"
#include "movement/MoveInDirection.h"
#include "movement/MoveInSpiral.h"
#include "movement/MoveTowardsPlayer.h"
#include "platform/ClassRegistry.h"
#include "scenery/GameObjectListType.h"
#include "scenery/TransformListType.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "player/PlayerMovement.h"
#include "scenery/Rotate.h"
#include "scenery/ScrollOffsets.h"
#include "scenery/ScrollQuad.h"
#include "scenery/ShipMovement.h"
#include "shop/GameAssets.h"
#include "shop/UI_Customizations.h"
#include "shop/WornSkin.h"
#include "shop/UI_Shop.h"
#include "spawning/CubeShower.h"
#include "spawning/EnemySpawner.h"
#include "spawning/EnemySpawnerOnTrigger.h"
#include "spawning/LaneKeeper.h"
#include "ui/PageTabs.h"
#include "ui/ProgressBar.h"
#include "ui/SliderBehaviour.h"
#include "ui/SoundSwitch.h"
#include "ui/SuperJumpButton.h"
#include "ui/UIManager.h"
#include "ui/UISounds.h"

// One entry per class: its level-file name, the operations buttons may call, and (found by the
// registry) its ResetStatics.
void RegisterGameClasses() {
  UseGameControls();  // the keys, buttons and swipe the game's classes read
  // Taken by reference, so the entries land in the one shared registry that ResetGameStatics uses
  // later.
  lh::ClassRegistry& r = lh::ClassRegistry::Global();
  lh::RegisterEngineClasses(r);
  // InteractiveBody is a base class with no level-file name here. It is added only for its
  // statics, which would otherwise keep their values through a reset.
  r.AddStatics<InteractiveBody>();
  // The strings are what level files refer to, so a C++ rename can leave them alone, but changing
  // a string breaks the files that use it.
  r.Add<GameManager>("GameManager")
      .Op("SavePlayer", &GameManager::SavePlayer)
      .Op("GameRestart", &GameManager::GameRestart);
  // An entry without Op can be named by a level file but offers no operation to buttons.
  r.Add<Damage>("Damage");
  r.Add<Enemy>("Enemy");
  r.Add<Obstacle>("Obstacle");
  r.Add<PickUp>("PickUp");
  r.Add<LifeTime>("LifeTime");
  // MainPlayer's ResetStatics clears the shared wallet, so a reset through the registry also
  // zeroes cash, rank and high score.
  r.Add<MainPlayer>("MainPlayer").Op("InvincibilityPickup", &MainPlayer::InvincibilityPickup);
  r.Add<Jump>("Jump").Op("SuperJump", &Jump::SuperJump);
  r.Add<PlayerMovement>("PlayerMovement");
  r.Add<HitFeedback>("HitFeedback");
  r.Add<PickupFeedback>("PickupFeedback");
  r.Add<ShieldBubble>("ShieldBubble");
  r.Add<SuperJumpTrail>("SuperJumpTrail");
  r.Add<DeathMoment>("DeathMoment");
  r.Add<ScrollPace>("ScrollPace");
  r.Add<MoveInDirection>("MoveInDirection");
  r.Add<MoveTowardsPlayer>("MoveTowardsPlayer");
  // No header above carries this class's name, so its declaration arrives through another include.
  // The same holds for LaneGuard; check both before removing a header that looks unneeded.
  r.Add<MoveTowardsPlayerOffset>("MoveTowardsPlayerOffset");
  r.Add<MoveBetweenTargets>("MoveBetweenTargets");
  r.Add<MoveFollowLeader>("MoveFollowLeader");
  r.Add<MoveFollowPath>("MoveFollowPath");
  r.Add<MoveInCircle>("MoveInCircle");
  r.Add<MoveInSpiral>("MoveInSpiral");
  r.Add<EnemySpawner>("EnemySpawner");
  r.Add<EnemySpawnerOnTrigger>("EnemySpawnerOnTrigger");
  // GameManager has an operation called GameRestart as well. Each Op is chained to its own class
  // entry, so the two names stand apart.
  r.Add<CubeShower>("CubeShower").Op("GameRestart", &CubeShower::GameRestart);
  r.Add<LaneKeeper>("LaneKeeper");
  r.Add<LaneGuard>("LaneGuard");
  r.Add<AudioManager>("AudioManager");
  // ShowMainMenu is overloaded, and its plain address would be ambiguous; the cast picks the
  // version that takes no arguments. Adding an overload to any other method listed here would call
  // for the same kind of cast.
  r.Add<UIManager>("UIManager")
      .Op("HandleStartGame", &UIManager::HandleStartGame)
      .Op("ShowControlSettings", &UIManager::ShowControlSettings)
      .Op("ShowInstructions", &UIManager::ShowInstructions)
      .Op("ShowCustomization", &UIManager::ShowCustomization)
      .Op("ShowMainMenu", static_cast<void (UIManager::*)()>(&UIManager::ShowMainMenu))
      .Op("ShowShopMenu", &UIManager::ShowShopMenu)
      .Op("RestartGame", &UIManager::RestartGame)
      .Op("ShowMainMenuFromRun", &UIManager::ShowMainMenuFromRun)
      .Op("PlayLevel", &UIManager::PlayLevel)
      .Op("QuitGame", &UIManager::QuitGame)
      .Op("SetSoundOn", &UIManager::SetSoundOn)
      .Op("SetSoundOff", &UIManager::SetSoundOff)
      .Op("SetBackgroundOff", &UIManager::SetBackgroundOff)
      .Op("PauseGame", &UIManager::PauseGame)
      .Op("ResumeGame", &UIManager::ResumeGame)
      .Op("ShowPauseSettings", &UIManager::ShowPauseSettings)
      .Op("CloseControlSettings", &UIManager::CloseControlSettings);
  r.Add<GameAssets>("GameAssets");
  // Operation names repeat the method names letter for letter, including ButInvincibility and
  // ButSuperJumpCooldown. Correcting the spelling of a string here would mean changing the level
  // files that use it too.
  r.Add<UI_Shop>("UI_Shop")
      .Op("Show", &UI_Shop::Show)
      .Op("Hide", &UI_Shop::Hide)
      .Op("BuyHealth", &UI_Shop::BuyHealth)
      .Op("BuyExtraMoney", &UI_Shop::BuyExtraMoney)
      .Op("ButInvincibility", &UI_Shop::ButInvincibility)
      .Op("ButSuperJumpCooldown", &UI_Shop::ButSuperJumpCooldown);
  r.Add<UI_Customizations>("UI_Customizations")
      .Op("Hide", &UI_Customizations::Hide)
      .Op("Buy", &UI_Customizations::Buy)
      .Op("EquipItem", &UI_Customizations::EquipItem);
  r.Add<WornSkin>("WornSkin");
  r.Add<ProgressBar>("ProgressBar")
      .Op("RestartBarCount", &ProgressBar::RestartBarCount)
      .Op("SetCurrent", &ProgressBar::SetCurrent)
      .Op("SetMinThreshold", &ProgressBar::SetMinThreshold)
      .Op("SetMaxThreshold", &ProgressBar::SetMaxThreshold);
  // This list and TransformListType keep their storage in static members, so entries outlive the
  // instance that inserted them. Their ResetStatics matters when one process runs several worlds.
  r.Add<GameObjectListType>("GameObjectListType");
  r.Add<TransformListType>("TransformListType");
  r.Add<ScrollOffsets>("ScrollOffsets");
  r.Add<ScrollQuad>("ScrollQuad");
  r.Add<Rotate>("Rotate");
  r.Add<ShipMovement>("ShipMovement");
  r.Add<SliderBehaviour>("SliderBehaviour").Op("IncrementProgress", &SliderBehaviour::IncrementProgress);
  r.Add<SoundSwitch>("SoundSwitch");
  r.Add<SuperJumpButton>("SuperJumpButton");
  r.Add<PageTabs>("PageTabs").Op("Show", &PageTabs::Show);
  r.Add<UISounds>("UISounds").Op("Click", &UISounds::Click);
}

void ResetGameStatics() {
  // Registration comes first because the reset reaches only classes the registry knows. It runs on
  // every call, so repeated resets register into the same global registry again.
  RegisterGameClasses();
  lh::ClassRegistry::Global().ResetStatics();
}
