#include "app/StateReport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "combat/PickUp.h"
#include "gameflow/GameManager.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"
#include "shop/UI_Customizations.h"
#include "shop/UI_Shop.h"
#include "ui/UIManager.h"

namespace lh::app {

namespace {

// Whether the level has a T, shown or hidden (the shop screens are hidden most of the time).
template <class T>
bool InLevel(World& world) {
  bool found = false;
  world.ForEach<T>([&](T& t) { found = found || !t.Object().IsTemplate(); }, /*includeInactive=*/true);
  return found;
}

// FNV-1a, 64 bits: enough to tell two scenes apart, and the same on every machine.
class SceneHash {
 public:
  void Add(const void* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ static_cast<const unsigned char*>(bytes)[i]) * 1099511628211ull;
  }
  void Add(float v) {
    if (v == 0.0f) v = 0.0f;  // -0 and +0 are the same place
    Add(&v, sizeof v);
  }
  // Depth first, children in their order: every object's name, whether it is active, and where
  // it stands (its local position, rotation and scale, as the game set them), screens aside.
  void Add(SceneObject& o) {
    // The screens' layout is content, not play: editing a menu must not move the pin of a run.
    if (o.GetComponent<Canvas>() || o.GetComponent<UIRect>()) return;
    Add(o.Name().data(), o.Name().size() + 1);
    unsigned char active = o.ActiveSelf() ? 1 : 0;
    Add(&active, 1);
    Transform& t = o.GetTransform();
    glm::vec3 p = t.LocalPosition(), s = t.LocalScale();
    glm::quat q = t.LocalRotation();
    for (float v : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, s.x, s.y, s.z}) Add(v);
    for (Transform* child : t.Children()) Add(child->Object());
  }
  std::string Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

void ErrorLines::Add(std::string_view line) {
  if (kept_.size() >= kKept) {
    ++omitted_;
    return;
  }
  if (line.size() > kLongest) {
    size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    kept_.push_back(std::string(line.substr(0, cut)) + "...");
  } else {
    kept_.emplace_back(line);
  }
}

std::string StateReport(World& world, int64_t frames, const ErrorLines& errors) {
  nlohmann::ordered_json report;
  report["frames"] = frames;
  // The level file's name ("level.json"), left out for a world not loaded from a file.
  if (!world.LevelFile().empty()) report["level"] = std::filesystem::path(world.LevelFile()).filename().string();
  // Looked up quietly: a missing owner leaves its keys out instead of logging an error.
  if (GameManager* gm = world.FindFirst<GameManager>()) {
    report["stage"] = lh::EnumName(gm->GameStage());
    report["score"] = gm->GameScore();
    report["gameTime"] = gm->GameTime();
    report["pickupsTaken"] = PickUp::Taken();
  }
  if (MainPlayer* player = GameManager::MainPlayer()) {
    report["hitPoints"] = player->HitPoints();
    report["maxHitPoints"] = player->GetMaxHitPoints();
    report["lives"] = player->NumLives();
    report["cash"] = MainPlayer::cash;
    report["rank"] = MainPlayer::rank;
    report["highScore"] = MainPlayer::highscore;
    report["moneyMultiplier"] = MainPlayer::extraMoneyMultiplier;
  }
  if (world.FindFirst<UIManager>()) {
    report["invincibilityTime"] = UIManager::maxTime;
    report["sounds"] = UIManager::soundOnOff;
    report["volume"] = UIManager::GetVolume();
  }
  if (Jump* jump = world.FindFirst<Jump>()) report["superJumpCooldown"] = jump->superJumpCooldown;
  // The hero's lane by its own jump controller's ladder: 0 lowest, the nearest while between.
  if (MainPlayer* player = GameManager::MainPlayer())
    if (Jump* jump = player->GetComponent<Jump>())
      report["playerLane"] = jump->LaneAt(player->GetTransform().Position().y);
  if (InLevel<UI_Customizations>(world)) report["equippedSkin"] = UI_Customizations::WornSkin();
  if (InLevel<UI_Shop>(world) && GameManager::MainPlayer()) report["shopTiers"] = UI_Shop::TiersBought();
  // Every live scene object, counted by name (templates are not in the level).
  std::map<std::string, int> counts;
  std::vector<SceneObject*> roots, pending;
  world.Roots(roots);
  pending = roots;
  while (!pending.empty()) {
    SceneObject* o = pending.back();
    pending.pop_back();
    ++counts[o->Name()];
    for (Transform* child : o->GetTransform().Children()) pending.push_back(&child->Object());
  }
  report["objects"] = counts;
  SceneHash hash;
  for (SceneObject* root : roots) hash.Add(*root);
  report["sceneHash"] = hash.Hex();
  // The screens showing: the active children of the root "Canvas" that are laid out (have a
  // UIRect), so the object that only carries the UI manager is not one.
  for (SceneObject* root : roots) {
    if (root->Name() != "Canvas") continue;
    std::vector<std::string> screens;
    for (Transform* child : root->GetTransform().Children())
      if (child->Object().ActiveSelf() && child->Object().GetComponent<UIRect>()) screens.push_back(child->Object().Name());
    std::sort(screens.begin(), screens.end());
    report["screens"] = screens;
    break;
  }
  report["paused"] = world.Paused();
  report["errors"] = errors.Kept();
  report["errorsOmitted"] = errors.Omitted();
  // Lines may quote bytes from outside files that are not UTF-8: replaced, never an exception.
  return report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace lh::app
