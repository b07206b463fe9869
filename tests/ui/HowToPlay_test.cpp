// How to play against the game: each figure it states is what a pass of that kind really does
// in both levels, the tokens and Storm's threats it describes are the levels' own and do what
// it says, its keys are the keys the game binds, its pages turn by pointer and keyboard, and
// every text fits its box at the default window and at the reference size.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <set>

#include "combat/Damage.h"
#include "combat/InteractiveBody.h"
#include "combat/PickUp.h"
#include "registry/GameClasses.h"
#include "gameflow/GameManager.h"
#include "movement/MoveInDirection.h"
#include "platform/FocusNavigator.h"
#include "platform/KeyBindings.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"
#include "platform/sdl/RichText.h"
#include "player/MainPlayer.h"
#include "spawning/CubeShower.h"
#include "spawning/EnemySpawner.h"
#include "spawning/EnemySpawnerOnTrigger.h"
#include "support/GameFixture.h"
#include "ui/PageTabs.h"
#include "ui/UIManager.h"

namespace lhtest {
namespace {

using lh::SceneObject;

// The whole numbers written in a text, e.g. {25, 50} for "25 a touch, up to 50 a pass".
std::set<int> Numbers(const std::string& text) {
  std::set<int> out;
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    out.insert(std::stoi(text.substr(i, end - i)));
    i = end;
  }
  return out;
}

class UiHowToPlay : public GameTest {
 protected:
  // Loads a level of the game (a file of assets/) into a world of its own, on a fresh save, as a
  // launch does, and shows its main menu.
  lh::World& Launch(const std::string& file) {
    level.reset();
    ResetGameStatics();
    std::filesystem::remove_all(dataDir);
    level = std::make_unique<lh::World>();
    level->GetStorage().SetDataDirectory(dataDir.string());
    level->GetAssets().SetRoot(std::string(LH_SOURCE_DIR) + "/assets");
    lh::LoadResult r = lh::LevelLoader::LoadFile(*level, std::string(LH_SOURCE_DIR) + "/assets/" + file);
    EXPECT_TRUE(r.ok) << r.error;
    StepLevel(3);
    return *level;
  }
  void StepLevel(int frames = 1) {
    for (int i = 0; i < frames; ++i) level->Step(dt);
  }
  SceneObject* Screen(const std::string& path = "") {
    lh::Transform* t = level->Find("Canvas")->GetTransform().Find(path.empty() ? "HowToPlay" : "HowToPlay/" + path);
    EXPECT_NE(t, nullptr) << path;
    return t ? &t->Object() : nullptr;
  }
  std::string Text(const std::string& path) {
    SceneObject* o = Screen(path);
    const lh::TextLabel* label = o ? o->GetComponent<lh::TextLabel>() : nullptr;
    EXPECT_NE(label, nullptr) << path;
    return label ? label->text : "";
  }
  // Every text and every picture under a part of the screen.
  std::string AllText(SceneObject& under) {
    std::vector<lh::TextLabel*> labels;
    under.GetComponentsInChildren(labels, true);
    std::string all;
    for (auto* l : labels) all += l->text + "\n";
    return all;
  }
  std::set<std::string> Pictures(SceneObject& under) {
    std::vector<lh::Image*> images;
    under.GetComponentsInChildren(images, true);
    std::set<std::string> paths;
    for (auto* i : images)
      if (i->sprite) paths.insert(i->sprite->Path());
    return paths;
  }
  void Click(const std::string& path) {
    lh::Transform* t = level->Find("Canvas")->GetTransform().Find(path);
    ASSERT_NE(t, nullptr) << path;
    t->Object().GetComponent<lh::Button>()->Click();
  }
  // Starts a run with nothing else coming: the pair spawner, Storm's own launchers and the
  // interval tokens are switched off, so each pass below is the only thing that meets the hero.
  void StartQuietRun() {
    Click("MainMenu/Play");
    StepLevel();
    std::vector<SceneObject*> launchers;
    level->ForEach<EnemySpawner>([&](EnemySpawner& s) { launchers.push_back(&s.Object()); });
    level->ForEach<EnemySpawnerOnTrigger>([&](EnemySpawnerOnTrigger& s) { launchers.push_back(&s.Object()); });
    level->ForEach<CubeShower>([&](CubeShower& s) { launchers.push_back(&s.Object()); });
    for (SceneObject* o : launchers) o->SetActive(false);
    GameManager::Instance()->testPickUps = false;
  }
  void WaitForTheShieldToEnd() {
    for (int i = 0; i < 1000 && InteractiveBody::GetInvincible(); ++i) StepLevel();
  }

  struct Pass {
    int hitPoints = 0, cash = 0;  // the changes
    float shieldSeconds = 0.0f;   // how long the invincibility it started lasted
  };
  // One pass of `kind` along the standing hero's lane, cloned where the pair spawner clones it
  // (`shift` further right, to try another phase of its steps against the hero), `bonus` faster,
  // as the spawner's difficulty steps make it.
  Pass PassThrough(const lh::Template& kind, float bonus, float shift, float spawnX) {
    MainPlayer* hero = GameManager::MainPlayer();
    glm::vec3 at = hero->GetTransform().Position();
    const int hp = hero->HitPoints(), cash = MainPlayer::cash;
    const bool shieldBefore = InteractiveBody::GetInvincible();
    SceneObject* enemy = level->Clone(kind, glm::vec3(spawnX + shift, at.y, 0.0f));
    EXPECT_NE(enemy, nullptr);
    if (!enemy) return {};
    auto* mover = enemy->GetComponent<MoveInDirection>();
    mover->Speed(mover->Speed() + bonus);
    lh::Ref<SceneObject> handle = enemy;
    Pass pass;
    int frames = 0;
    while (handle && handle->GetTransform().Position().x > at.x - 2.0f && ++frames < 1200) {
      StepLevel();
      if (InteractiveBody::GetInvincible() && !shieldBefore) pass.shieldSeconds += dt;
    }
    EXPECT_LT(frames, 1200) << "never passed the hero";
    for (int i = 0; i < 1200 && !shieldBefore && InteractiveBody::GetInvincible(); ++i) {
      StepLevel();
      pass.shieldSeconds += dt;
    }
    if (handle) level->DestroyNow(*handle);
    pass.hitPoints = hero->HitPoints() - hp;
    pass.cash = MainPlayer::cash - cash;
    return pass;
  }

  std::unique_ptr<lh::World> level;
};

TEST_F(UiHowToPlay, EveryFigureItStatesIsWhatPassesDoInBothLevels) {
  // What each kind's line on the screen states, and what a pass changes: the hit points lost
  // or healed, or the cash paid (a fresh save: money multiplier 1).
  enum class Reads { Lost, Healed, Paid };
  struct Kind {
    const char* line;
    const lh::Template EnemySpawner::*prefab;
    Reads reads;
    int startHitPoints;  // a heart heals only the hurt
  };
  const Kind kinds[] = {
      {"Pages/DodgeAndCatch/Dodge/Spiky/Text", &EnemySpawner::defaultObstaclePrefab, Reads::Lost, 100},
      {"Pages/DodgeAndCatch/Dodge/Boss/Text", &EnemySpawner::bossObstaclePrefab, Reads::Lost, 100},
      {"Pages/DodgeAndCatch/Catch/Coin/Text", &EnemySpawner::moneyObstaclePrefab, Reads::Paid, 100},
      {"Pages/DodgeAndCatch/Catch/Heart/Text", &EnemySpawner::healthObstaclePrefab, Reads::Healed, 50},
  };
  std::map<std::string, std::set<int>> seenAnywhere;
  for (const char* file : {"level.json", "storm.json"}) {
    SCOPED_TRACE(file);
    Launch(file);
    EnemySpawner* spawner = level->FindFirst<EnemySpawner>();
    ASSERT_NE(spawner, nullptr);
    const float spawnX = spawner->spawnPoints.at(0)->Position().x;
    EXPECT_EQ(MainPlayer::extraMoneyMultiplier, 1);
    // The hit points a run starts with.
    EXPECT_EQ(Numbers(Text("Pages/DodgeAndCatch/Intro/Text")),
              std::set<int>{GameManager::MainPlayer()->GetMaxHitPoints()});
    StartQuietRun();
    MainPlayer* hero = GameManager::MainPlayer();

    for (const Kind& kind : kinds) {
      SCOPED_TRACE(kind.line);
      const std::set<int> stated = Numbers(Text(kind.line));
      std::set<int> seen;
      // Every speed the difficulty steps give an enemy, each from three phases of its steps.
      for (int bonus = 0; bonus <= static_cast<int>(spawner->maxSpeedCap); ++bonus) {
        for (int phase = 0; phase < 3; ++phase) {
          hero->SetHitPoints(kind.startHitPoints);
          const lh::Template& prefab = spawner->*kind.prefab;
          float step = (prefab.Get()->GetComponent<MoveInDirection>()->Speed() + bonus) * dt;
          Pass pass = PassThrough(prefab, static_cast<float>(bonus), step * phase / 3.0f, spawnX);
          int change = kind.reads == Reads::Paid ? pass.cash : kind.reads == Reads::Lost ? -pass.hitPoints : pass.hitPoints;
          EXPECT_GT(change, 0) << "bonus " << bonus << " phase " << phase;
          EXPECT_EQ(kind.reads == Reads::Paid ? pass.hitPoints : pass.cash, 0);
          seen.insert(change);
        }
      }
      // Whatever a pass does here, the screen says it can happen.
      for (int change : seen) EXPECT_TRUE(stated.count(change)) << change << " is not on the screen";
      seenAnywhere[kind.line].insert(seen.begin(), seen.end());
    }

    // The diamond: a shield as long as the screen says, and nothing else.
    hero->SetHitPoints(100);
    Pass diamond = PassThrough(spawner->invincibilityObstaclePrefab, 0.0f, 0.0f, spawnX);
    EXPECT_EQ(diamond.hitPoints, 0);
    EXPECT_EQ(diamond.cash, 0);
    EXPECT_EQ(Numbers(Text("Pages/DodgeAndCatch/Catch/Diamond/Text")),
              std::set<int>{static_cast<int>(std::lround(diamond.shieldSeconds))});
    EXPECT_NEAR(diamond.shieldSeconds, UIManager::GetMaxTime(), 2 * dt);
    // While it lasts, a coin and a heart do nothing either.
    hero->SetHitPoints(50);
    level->Clone(spawner->invincibilityObstaclePrefab, hero->GetTransform().Position() + glm::vec3(1.2f, 0, 0));
    for (int i = 0; i < 60 && !InteractiveBody::GetInvincible(); ++i) StepLevel();
    ASSERT_TRUE(InteractiveBody::GetInvincible());
    const glm::vec3 near = hero->GetTransform().Position() + glm::vec3(2.0f, 0, 0);
    for (const lh::Template* kind : {&spawner->moneyObstaclePrefab, &spawner->healthObstaclePrefab}) {
      Pass shielded = PassThrough(*kind, 0.0f, 0.0f, near.x);
      EXPECT_EQ(shielded.cash, 0);
      EXPECT_EQ(shielded.hitPoints, 0);
    }
    EXPECT_TRUE(InteractiveBody::GetInvincible()) << "both passed within the shield";
    WaitForTheShieldToEnd();
    // And a heart heals only the hurt.
    hero->SetHitPoints(hero->GetMaxHitPoints());
    EXPECT_EQ(PassThrough(spawner->healthObstaclePrefab, 0.0f, 0.0f, spawnX).hitPoints, 0);
  }
  // And every figure on the screen is one that passes do, in one level or the other.
  for (const Kind& kind : kinds) EXPECT_EQ(seenAnywhere[kind.line], Numbers(Text(kind.line))) << kind.line;
}

TEST_F(UiHowToPlay, TheTokensAreTheFirstLevelsAndDoWhatItSays) {
  Launch("level.json");
  SceneObject* tokens = Screen("Pages/TokensAndStorm/Tokens");
  ASSERT_NE(tokens, nullptr);
  const std::string words = AllText(*tokens);
  const std::set<std::string> shown = Pictures(*tokens);
  EnemySpawner* spawner = level->FindFirst<EnemySpawner>();
  ASSERT_NE(spawner, nullptr);
  StartQuietRun();
  GameManager* gm = GameManager::Instance();
  MainPlayer* hero = GameManager::MainPlayer();
  const std::map<PickUpType, const char*> names = {
      {PickUpType::ONE_UP, "Extra life"}, {PickUpType::INVINCIBILITY, "Shield"}, {PickUpType::THREESHOT, "Three shot"},
      {PickUpType::LASER, "laser"},       {PickUpType::CANNON, "cannon"},       {PickUpType::SCATTER, "scatter"}};
  ASSERT_FALSE(gm->pickUps.empty());
  for (const lh::Template& t : gm->pickUps) {
    SceneObject* token = level->Clone(t, glm::vec3(0.0f));
    ASSERT_NE(token, nullptr);
    SCOPED_TRACE(token->Name());
    // Named and pictured as it floats by.
    PickUp* pickUp = token->GetComponent<PickUp>();
    EXPECT_NE(words.find(names.at(pickUp->pickUpType)), std::string::npos) << names.at(pickUp->pickUpType);
    std::vector<lh::SpriteDisplay*> looks;
    token->GetComponentsInChildren(looks);
    ASSERT_FALSE(looks.empty());
    EXPECT_TRUE(shown.count(looks[0]->sprite->Path())) << looks[0]->sprite->Path() << " is not on the screen";

    // Taken as it floats into the hero, it does what the screen says, and no more.
    hero->SetHitPoints(100);
    const int lives = hero->NumLives();
    const PickUpType type = pickUp->pickUpType;
    const glm::vec3 at = hero->GetTransform().Position();
    token->GetTransform().SetPosition(glm::vec3(at.x + 2.0f, at.y - token->GetComponent<lh::Collider2D>()->offset.y, 0.0f));
    lh::Ref<SceneObject> handle = token;
    for (int i = 0; i < 120 && handle; ++i) StepLevel();
    ASSERT_FALSE(handle) << "not taken";
    Pass spiky = PassThrough(spawner->defaultObstaclePrefab, 0.0f, 0.0f, hero->GetTransform().Position().x + 3.0f);
    EXPECT_LT(spiky.hitPoints, 0) << "hits still hurt";
    switch (type) {
      case PickUpType::ONE_UP: EXPECT_EQ(hero->NumLives(), std::min(lives + 1, MainPlayer::MAX_LIVES)); break;
      case PickUpType::INVINCIBILITY: EXPECT_TRUE(hero->invincibilityGO->ActiveSelf()) << "the bubble shows"; break;
      default: {
        EXPECT_NE(hero->currentShotType, ShotType::REGULAR);
        // Fire makes nothing: no shot appears.
        size_t objects = level->ObjectCount();
        level->GetInput().PressButton("Fire1");
        StepLevel();
        EXPECT_EQ(level->ObjectCount(), objects);
      }
    }
  }
  // With an extra life in hand, a run still ends when the hit points run out.
  ASSERT_GT(hero->NumLives(), hero->numStartingLives);
  hero->SetHitPoints(10);
  level->Clone(spawner->defaultObstaclePrefab, hero->GetTransform().Position() + glm::vec3(2.0f, 0.0f, 0.0f));
  for (int i = 0; i < 120 && !GameManager::GameOver(); ++i) StepLevel();
  EXPECT_EQ(gm->GameStage(), GameStages::STAGE_END);
}

TEST_F(UiHowToPlay, ItShowsAndNamesEveryThreatOfStorm) {
  Launch("storm.json");
  SceneObject* column = Screen("Pages/TokensAndStorm/Storm");
  ASSERT_NE(column, nullptr);
  const std::string words = AllText(*column);
  for (const char* name : {"Meteors", "Drones", "Whirls", "leader", "followers"})
    EXPECT_NE(words.find(name), std::string::npos) << name;
  // Whatever Storm's own launchers send, pictured as the player sees it.
  std::vector<const lh::Template*> launched;
  level->ForEach<EnemySpawnerOnTrigger>([&](EnemySpawnerOnTrigger& s) { launched.push_back(&s.obstaclePrefab); });
  level->ForEach<CubeShower>([&](CubeShower& s) { launched.push_back(&s.obstaclePrefab); });
  ASSERT_FALSE(launched.empty());
  const std::set<std::string> shown = Pictures(*column);
  std::set<std::string> threats;
  for (const lh::Template* t : launched) {
    ASSERT_TRUE(t->Get()) << "a launcher without a template";
    std::vector<Damage*> hurting;
    t->Get()->GetComponentsInChildren(hurting, true);
    for (Damage* d : hurting)
      if (auto* look = d->Object().GetComponent<lh::SpriteDisplay>(); look && look->sprite)
        threats.insert(look->sprite->Path());
  }
  EXPECT_GE(threats.size(), 4u) << "meteor, drone, whirl, leader and followers";
  for (const std::string& sprite : threats) EXPECT_TRUE(shown.count(sprite)) << sprite << " is not on the screen";
}

TEST_F(UiHowToPlay, ItsKeysAndButtonsAreTheOnesTheGameBinds) {
  Launch("level.json");
  // The names the screen writes, as the bindings name them.
  const std::map<std::string, std::vector<std::string>> keys = {
      {"Shift", {"Left Shift", "Right Shift"}}, {"Ctrl", {"Left Ctrl", "Right Ctrl"}}, {"Esc", {"Escape"}},
      {"Enter", {"Return", "Keypad Enter"}},    {"Arrow keys", {"Up", "Down", "Left", "Right"}}};
  const std::map<std::string, std::vector<std::string>> buttons = {
      {"A", {"a"}}, {"B", {"b"}}, {"X", {"x"}}, {"Start", {"start"}}, {"D-pad down", {"dpdown"}},
      {"D-pad", {"dpup", "dpdown", "dpleft", "dpright"}}};
  // "Space, Up or W" -> Space, Up, W.
  auto names = [](std::string cell, const std::map<std::string, std::vector<std::string>>& as) {
    for (const char* joiner : {", then\n", ", then ", " or ", ", ", "\n"})
      for (size_t at; (at = cell.find(joiner)) != std::string::npos;) cell.replace(at, std::string(joiner).size(), "|");
    std::vector<std::string> out;
    for (size_t start = 0; start <= cell.size();) {
      size_t end = std::min(cell.find('|', start), cell.size());
      std::string name = cell.substr(start, end - start);
      auto it = as.find(name);
      if (it == as.end())
        out.push_back(name);
      else
        out.insert(out.end(), it->second.begin(), it->second.end());
      start = end + 1;
    }
    return out;
  };
  auto describe = [](const std::optional<lh::KeyAction>& a) -> std::string {
    if (!a) return "nothing";
    return a->kind == lh::KeyAction::Kind::PressButton ? std::string(a->button) : "mouse " + std::to_string(a->mouseButton);
  };
  struct Row {
    const char* name;
    const char* does;  // the named button pressed, or "mouse 1" (the super jump)
  };
  for (Row row : {Row{"Hop", "Jump"}, Row{"SuperJump", "mouse 1"}, Row{"Drop", "Drop"}, Row{"Fire", "Fire1"},
                  Row{"Pause", "Pause"}}) {
    SCOPED_TRACE(row.name);
    const std::string path = std::string("Pages/Controls/") + row.name;
    for (const std::string& key : names(Text(path + "/Keyboard"), keys)) EXPECT_EQ(describe(lh::ActionForKey(key)), row.does) << key;
    for (const std::string& b : names(Text(path + "/Controller"), buttons))
      EXPECT_EQ(describe(lh::ActionForControllerButton(b)), row.does) << b;
  }
  // On the screens: the moves first, then the press.
  std::vector<std::string> menuKeys = names(Text("Pages/Controls/Menus/Keyboard"), keys);
  std::vector<std::string> menuButtons = names(Text("Pages/Controls/Menus/Controller"), buttons);
  for (const auto& [found, expected] : {std::pair{&menuKeys, std::vector<std::string>{"MenuUp", "MenuDown", "MenuLeft", "MenuRight", "MenuPress", "MenuPress", "MenuPress"}},
                                        std::pair{&menuButtons, std::vector<std::string>{"MenuUp", "MenuDown", "MenuLeft", "MenuRight", "MenuPress"}}}) {
    std::vector<std::string> does;
    for (const std::string& k : *found)
      does.push_back(describe(found == &menuKeys ? lh::MenuActionForKey(k) : lh::MenuActionForControllerButton(k)));
    EXPECT_EQ(does, expected);
  }
}

TEST_F(UiHowToPlay, ItsTabsTurnThePagesByPointerAndByKeyboard) {
  Launch("level.json");
  Click("MainMenu/HowToPlay");
  StepLevel(2);
  SceneObject* screen = Screen();
  ASSERT_TRUE(screen && screen->ActiveInHierarchy());
  PageTabs* tabs = screen->GetComponent<PageTabs>();
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->pages.size(), 3u);
  ASSERT_EQ(tabs->tabs.size(), 3u);
  auto showing = [&] {
    std::string names;
    for (size_t i = 0; i < tabs->pages.size(); ++i) {
      EXPECT_EQ(tabs->tabs[i]->color, tabs->pages[i]->ActiveSelf() ? tabs->openTabColor : tabs->tabColor);
      if (tabs->pages[i]->ActiveSelf()) names += (names.empty() ? "" : " ") + tabs->pages[i]->Name();
    }
    return names;
  };
  EXPECT_EQ(showing(), "Controls");

  // Every button of the screen takes the focus: the tabs first, then Back.
  std::vector<SceneObject*> focusable;
  screen->GetComponent<lh::FocusScope>()->Controls(focusable);
  std::vector<std::string> order;
  for (SceneObject* o : focusable) order.push_back(o->Name());
  EXPECT_EQ(order, (std::vector<std::string>{"Controls", "DodgeAndCatch", "TokensAndStorm", "Back"}));
  std::vector<lh::Button*> buttons;
  screen->GetComponentsInChildren(buttons);
  EXPECT_EQ(buttons.size(), focusable.size());

  Click("HowToPlay/Tabs/TokensAndStorm");
  EXPECT_EQ(showing(), "TokensAndStorm");
  // The keyboard: the focus starts on the first tab; one to the right, and press.
  auto key = [&](const char* name) {
    level->GetInput().PressButton(name);
    StepLevel();
  };
  EXPECT_EQ(level->GetFocus().Focused(), &tabs->tabs[0]->Object());
  key("MenuRight");
  key("MenuPress");
  EXPECT_EQ(level->GetFocus().Focused(), &tabs->tabs[1]->Object());
  EXPECT_EQ(showing(), "DodgeAndCatch");

  // A page out of range is one error line, and the page stays.
  log.Clear();
  tabs->Show(3);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(showing(), "DodgeAndCatch");

  // Down to Back and press: the main menu. The screen opens on its first page again.
  key("MenuDown");
  EXPECT_EQ(level->GetFocus().Focused(), Screen("Back"));
  key("MenuPress");
  StepLevel();
  EXPECT_FALSE(screen->ActiveInHierarchy());
  EXPECT_TRUE(level->Find("MainMenu")->ActiveInHierarchy());
  Click("MainMenu/HowToPlay");
  StepLevel(2);
  EXPECT_EQ(showing(), "Controls");
}

// Every text of every page fits its box at the default window and at the reference size: no
// line wider than its box, no more lines than its height holds, none over another text or a
// picture, all inside the panel, none smaller than 34 reference pixels (23 at 1280x720).
TEST_F(UiHowToPlay, EveryPageFitsAt1280x720AndAt1920x1080) {
  Launch("level.json");
  Click("MainMenu/HowToPlay");
  StepLevel(2);
  PageTabs* tabs = Screen()->GetComponent<PageTabs>();
  ASSERT_NE(tabs, nullptr);
  lh::sdl::TextCache fonts(nullptr);
  ASSERT_TRUE(fonts.Available()) << "the DejaVu fonts (fonts-dejavu-core)";
  const SceneObject* panel = Screen("Panel");
  for (int page = 0; page < static_cast<int>(tabs->pages.size()); ++page) {
    tabs->Show(page);
    StepLevel();
    lh::UiLayout layout;
    layout.Build(*level);
    const lh::UiBox panelBox = layout.NodeOf(*panel)->box;
    for (float scale : {1280.0f / 1920.0f, 1.0f}) {
      SCOPED_TRACE(::testing::Message() << tabs->pages[page]->Name() << " at " << 1920 * scale << " wide");
      struct Drawn {
        const SceneObject* object;
        lh::UiBox box;  // what is drawn, in reference pixels
      };
      std::vector<Drawn> texts, pictures;
      for (const lh::UiNode& node : layout.Nodes()) {
        if (!node.object->GetTransform().IsChildOf(Screen()->GetTransform())) continue;
        if (const auto* label = node.object->GetComponent<lh::TextLabel>(); label && !label->text.empty()) {
          std::string where = node.object->Name() + " of " + node.object->Parent()->Name();
          EXPECT_GE(label->fontSize, 34.0f) << where;
          auto lines = lh::sdl::LayOut({{label->text, label->color, label->bold, false, label->fontSize}},
                                       node.box.Size().x * scale, scale, fonts);
          float height = 0.0f, width = 0.0f;
          for (const lh::sdl::TextLine& line : lines) {
            std::string words;
            for (const auto& piece : line.pieces) words += piece.text;
            while (!words.empty() && words.back() == ' ') words.pop_back();
            int w = lines.empty() || line.pieces.empty() ? 0 : fonts.Measure(words, line.pieces[0].style);
            width = std::max(width, w / scale);
            height += line.height / scale;
          }
          EXPECT_LE(width, node.box.Size().x + 0.5f) << where << ": " << label->text;
          EXPECT_LE(height, node.box.Size().y + 0.5f) << where << ": " << lines.size() << " lines of " << label->text;
          // Centred up and down; across, as aligned.
          glm::vec2 c = (node.box.min + node.box.max) * 0.5f;
          float left = label->align == lh::TextAlign::Left    ? node.box.min.x
                       : label->align == lh::TextAlign::Right ? node.box.max.x - width
                                                              : c.x - width * 0.5f;
          texts.push_back({node.object, {{left, c.y - height * 0.5f}, {left + width, c.y + height * 0.5f}}});
        } else if (const auto* image = node.object->GetComponent<lh::Image>();
                   image && image->sprite && image->sliceCorner == 0.0f && node.object != panel) {
          pictures.push_back({node.object, node.box});
        }
      }
      auto overlap = [](const lh::UiBox& a, const lh::UiBox& b) {
        return a.min.x < b.max.x - 0.5f && b.min.x < a.max.x - 0.5f && a.min.y < b.max.y - 0.5f && b.min.y < a.max.y - 0.5f;
      };
      for (size_t i = 0; i < texts.size(); ++i) {
        const Drawn& t = texts[i];
        EXPECT_TRUE(t.box.min.x >= panelBox.min.x && t.box.max.x <= panelBox.max.x && t.box.min.y >= panelBox.min.y &&
                    t.box.max.y <= panelBox.max.y)
            << t.object->Name() << " of " << t.object->Parent()->Name() << " leaves the panel";
        for (size_t k = i + 1; k < texts.size(); ++k)
          EXPECT_FALSE(overlap(t.box, texts[k].box)) << t.object->Parent()->Name() << "/" << t.object->Name() << " and "
                                                     << texts[k].object->Parent()->Name() << "/" << texts[k].object->Name();
        for (const Drawn& p : pictures)
          EXPECT_FALSE(overlap(t.box, p.box)) << t.object->Parent()->Name() << "/" << t.object->Name() << " and the picture "
                                              << p.object->Parent()->Name() << "/" << p.object->Name();
      }
    }
  }
}

}  // namespace
}  // namespace lhtest
