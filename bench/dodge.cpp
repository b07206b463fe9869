// The dodging bench: a careful bot plays the real level headless and dodges the enemies, once
// with the drop control and once without, and prints how long it survives over many seeds.
//
//   lanehop_dodge [--level FILE] [--assets DIR] [--seeds N] [--first SEED] [--cap SECONDS]
//                 [--reaction SECONDS] [--verbose]
//
// The bot looks at the objects tagged "Enemy" that deal damage, predicts where each will be
// from its speed (its mover's, else what it moved last frame), and tries each move it has (stay,
// hop, super jump, drop) on a copy of the jump controller's rules: the timed fall one lane down,
// the hold above a passing enemy. It picks the move that keeps it unhit longest, and acts on it
// after its reaction time, as a person would; then it looks again. Without the drop it is the
// same bot with that move taken away (and the level's drop switched off). Each run is its own
// process (the game keeps state per process), and the same seed gives the same run.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/Damage.h"
#include "gameflow/GameClasses.h"
#include "gameflow/GameManager.h"
#include "movement/MoveInDirection.h"
#include "platform/LevelLoader.h"
#include "platform/LevelSwitch.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/SceneObject.h"
#include "platform/Storage.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "player/Jump.h"
#include "player/MainPlayer.h"

#ifndef LH_SOURCE_ASSETS
#define LH_SOURCE_ASSETS "assets"
#endif

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kHorizon = 2.5f;  // seconds the bot looks ahead
constexpr float kRecheck = 0.1f;  // after a move, the bot watches it take effect before the next

struct Options {
  std::string assets = LH_SOURCE_ASSETS;
  std::string level;
  int seeds = 20;
  uint64_t first = 1;
  float cap = 1800.0f;
  float reaction = 0.15f;
  bool verbose = false;
};

// What one run came to.
struct Outcome {
  float survived = 0.0f;   // seconds of game time until the hit points ran out (or the cap)
  int hits = 0;            // hit point losses
  int hitsInLane[3] = {};  // by the lane the hero was in when hit
  int drops = 0, hops = 0, supers = 0;
};

enum class Move { Stay, Hop, Super, Drop };

struct Threat {
  glm::vec2 at, velocity, half;
};

glm::vec2 HalfExtent(lh::SceneObject& o) {
  auto* c = o.GetComponent<lh::Collider2D>();
  glm::vec3 s = o.GetTransform().LossyScale();
  if (!c) return {0.4f, 0.4f};
  if (c->shape == lh::ColliderShape::Circle) {
    float r = c->radius * std::max(std::abs(s.x), std::abs(s.y));
    return {r, r};
  }
  return {c->size.x * std::abs(s.x) / 2.0f, c->size.y * std::abs(s.y) / 2.0f};
}

class Bot {
 public:
  Bot(bool drop, float reaction) : drop_(drop), reaction_(reaction) {}

  void Play(lh::World& world, Outcome& out) {
    MainPlayer* player = GameManager::MainPlayer();
    Jump* jump = player ? player->GetComponent<Jump>() : nullptr;
    if (!jump || player->hitPoints <= 0) return;
    now_ += world.GetTime().Delta();
    Look(world);
    if (pending_) {
      if (now_ + 1e-6f >= pending_->when) {
        Act(world, pending_->move, out);
        pending_.reset();
        nextLook_ = now_ + kRecheck;
      }
      return;
    }
    if (now_ < nextLook_) return;
    Move best = Choose(*player, *jump);
    if (best != Move::Stay) pending_ = Pending{now_ + reaction_, best};
  }

 private:
  struct Pending {
    float when;
    Move move;
  };

  // The enemies as seen this frame, with their speeds.
  void Look(lh::World& world) {
    world.FindAllWithTag("Enemy", found_);
    threats_.clear();
    holders_.clear();
    std::map<lh::SceneObject*, glm::vec2> seen;
    for (lh::SceneObject* e : found_) {
      glm::vec2 at = glm::vec2(e->GetTransform().Position());
      seen[e] = at;
      glm::vec2 velocity{0.0f};
      if (auto* mover = e->GetComponent<MoveInDirection>())
        velocity = mover->Direction() * mover->Speed();
      else if (auto last = last_.find(e); last != last_.end() && world.GetTime().Delta() > 0.0f)
        velocity = (at - last->second) / world.GetTime().Delta();
      holders_.push_back({at, velocity, {}});
      auto* damage = e->GetComponent<Damage>();
      if (damage && damage->DamageAmount() != 0) threats_.push_back({at, velocity, HalfExtent(*e)});
    }
    last_ = std::move(seen);
  }

  // How long the hero stays unhit if it makes `move` after the reaction time: the jump
  // controller's rules played forward against the enemies' predicted paths.
  float Safety(const MainPlayer& player, const Jump& jump, Move move) const {
    glm::vec2 hero = glm::vec2(player.GetTransform().Position());
    glm::vec2 half = heroHalf_;
    float y = hero.y, air = jump.airTimer;
    bool moved = move == Move::Stay;
    for (float t = 0.0f; t < kHorizon; t += kDt) {
      if (!moved && t >= reaction_) {
        moved = true;
        if (move == Move::Hop && y < jump.MAX_Y) y += jump.jumpHeight, air = 0.0f;
        if (move == Move::Super && y + jump.superJumpHeight < 2.0f) y += jump.superJumpHeight, air = 0.0f;
        if (move == Move::Drop && y > jump.MIN_Y) y = std::max(y - jump.jumpHeight, jump.MIN_Y), air = 0.0f;
      }
      air += kDt;
      for (const Threat& h : holders_) {
        glm::vec2 e = h.at + h.velocity * t;
        if (e.x < -6.0f && e.x > -7.6f && e.y - 0.03f <= y - jump.jumpHeight) air = jump.maxTimeInTheAir - 0.1f;
      }
      if (air >= jump.maxTimeInTheAir && y > jump.MIN_Y + 1e-4f) y -= jump.jumpHeight, air = 0.0f;
      for (const Threat& h : threats_) {
        glm::vec2 e = h.at + h.velocity * t;
        if (std::abs(e.x - hero.x) < half.x + h.half.x && std::abs(e.y - y) < half.y + h.half.y) return t;
      }
    }
    return kHorizon;
  }

  Move Choose(MainPlayer& player, const Jump& jump) {
    heroHalf_ = HalfExtent(player.Object());
    float y = player.GetTransform().Position().y;
    std::vector<Move> moves = {Move::Stay};
    if (y < jump.MAX_Y) moves.push_back(Move::Hop);
    if (drop_ && y > jump.MIN_Y + 1e-4f) moves.push_back(Move::Drop);
    if (!jump.startSuperJumpCooldown && y < jump.MAX_Y && y + jump.superJumpHeight < 2.0f) moves.push_back(Move::Super);
    float stay = Safety(player, jump, Move::Stay);
    if (stay >= kHorizon) return Move::Stay;
    Move best = Move::Stay;
    float bestSafety = stay;
    for (Move m : moves) {
      float s = Safety(player, jump, m);
      if (s > bestSafety + 1e-4f) best = m, bestSafety = s;
    }
    return best;
  }

  void Act(lh::World& world, Move move, Outcome& out) {
    lh::Input& input = world.GetInput();
    switch (move) {
      case Move::Stay:
        break;
      case Move::Hop:
        input.ReleaseMouseButton(0), ++out.hops;
        break;
      case Move::Super:
        input.ReleaseMouseButton(1), ++out.supers;
        break;
      case Move::Drop:
        input.PressButton("Drop"), ++out.drops;
        break;
    }
  }

  bool drop_;
  float reaction_;
  float now_ = 0.0f, nextLook_ = 0.0f;
  std::optional<Pending> pending_;
  std::vector<lh::SceneObject*> found_;
  std::vector<Threat> threats_, holders_;
  std::map<lh::SceneObject*, glm::vec2> last_;
  glm::vec2 heroHalf_{0.4f};
};

bool ClickPlay(lh::World& world) {
  std::vector<lh::SceneObject*> roots;
  world.Roots(roots);
  for (lh::SceneObject* root : roots) {
    if (root->Name() != "Canvas") continue;
    lh::Transform* t = root->GetTransform().Find("MainMenu/Play");
    lh::Button* button = t ? t->Object().GetComponent<lh::Button>() : nullptr;
    if (button && button->IsLive()) {
      button->Click();
      return true;
    }
  }
  return false;
}

// One run, in this process.
Outcome RunOnce(const Options& o, uint64_t seed, bool drop) {
  Outcome out;
  lh::Log::SetEcho(o.verbose);
  RegisterGameClasses();
  std::string data = (std::filesystem::temp_directory_path() /
                      ("lanehop-dodge-" + std::to_string(::getpid()) + "-" + std::to_string(seed)))
                         .string();
  std::filesystem::create_directories(data);
  auto world = std::make_unique<lh::World>();
  world->GetRandom().Seed(seed);
  world->GetStorage().SetDataDirectory(data);
  world->GetAssets().SetRoot(o.assets);
  std::string level = o.level.empty() ? o.assets + "/level.json" : o.level;
  if (lh::LoadResult r = lh::LevelLoader::LoadFile(*world, level); !r) {
    std::fprintf(stderr, "lanehop_dodge: %s\n", r.error.c_str());
    std::exit(2);
  }
  Bot bot(drop, o.reaction);
  bool playing = false;
  int lastHitPoints = -1;
  for (int64_t frame = 1; frame < static_cast<int64_t>((o.cap + 30.0f) / kDt); ++frame) {
    if (!playing && frame >= 10) playing = ClickPlay(*world);
    if (!drop)
      if (Jump* j = world->FindFirst<Jump>()) j->allowDrop = false;  // the level without its drop
    if (GameManager* gm = GameManager::Instance(); gm && GameManager::IsGameInPlay()) bot.Play(*world, out);
    world->Step(kDt);
    lh::SwitchLevel(world);
    GameManager* gm = GameManager::Instance();
    MainPlayer* player = GameManager::MainPlayer();
    if (!gm || !player) continue;
    if (lastHitPoints >= 0 && player->hitPoints < lastHitPoints) {
      ++out.hits;
      if (Jump* j = player->GetComponent<Jump>())
        ++out.hitsInLane[std::clamp(j->LaneAt(player->GetTransform().Position().y), 0, 2)];
    }
    lastHitPoints = player->hitPoints;
    out.survived = gm->GameTime();
    if (playing && gm->GameStage() == GameStages::STAGE_END) break;
    if (out.survived >= o.cap) break;
  }
  std::filesystem::remove_all(data);
  return out;
}

// One run in a child process, so every run starts from a fresh game.
Outcome RunForked(const Options& o, uint64_t seed, bool drop) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) std::exit(3);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    Outcome out = RunOnce(o, seed, drop);
    ssize_t written = ::write(pipeFds[1], &out, sizeof out);
    ::_exit(written == sizeof out ? 0 : 1);
  }
  ::close(pipeFds[1]);
  Outcome out;
  ssize_t got = ::read(pipeFds[0], &out, sizeof out);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (got != sizeof out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "lanehop_dodge: the run of seed %llu failed\n", static_cast<unsigned long long>(seed));
    std::exit(3);
  }
  return out;
}

float Median(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n == 0 ? 0.0f : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0f;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "lanehop_dodge: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--level")
      o.level = value();
    else if (a == "--assets")
      o.assets = value();
    else if (a == "--seeds")
      o.seeds = std::max(1, std::atoi(value().c_str()));
    else if (a == "--first")
      o.first = std::strtoull(value().c_str(), nullptr, 10);
    else if (a == "--cap")
      o.cap = std::strtof(value().c_str(), nullptr);
    else if (a == "--reaction")
      o.reaction = std::max(0.0f, std::strtof(value().c_str(), nullptr));
    else if (a == "--verbose")
      o.verbose = true;
    else {
      std::fprintf(stderr,
                   "usage: lanehop_dodge [--level FILE] [--assets DIR] [--seeds N] [--first SEED] [--cap S] "
                   "[--reaction S] [--verbose]\n");
      return 2;
    }
  }
  std::printf("level %s, %d seeds from %llu, reaction %.2f s, runs capped at %.0f s\n",
              o.level.empty() ? (o.assets + "/level.json").c_str() : o.level.c_str(), o.seeds,
              static_cast<unsigned long long>(o.first), o.reaction, o.cap);
  std::printf("%6s | %9s %5s %6s %6s | %9s %5s %6s %6s %6s\n", "seed", "no drop s", "hits", "hops", "supers", "drop s",
              "hits", "hops", "supers", "drops");
  std::vector<float> without, with;
  int hitsWithout = 0, hitsWith = 0;
  int lanesWithout[3] = {}, lanesWith[3] = {};
  for (int k = 0; k < o.seeds; ++k) {
    uint64_t seed = o.first + static_cast<uint64_t>(k);
    Outcome a = RunForked(o, seed, false), b = RunForked(o, seed, true);
    without.push_back(a.survived);
    with.push_back(b.survived);
    hitsWithout += a.hits;
    hitsWith += b.hits;
    for (int l = 0; l < 3; ++l) lanesWithout[l] += a.hitsInLane[l], lanesWith[l] += b.hitsInLane[l];
    std::printf("%6llu | %9.1f %5d %6d %6d | %9.1f %5d %6d %6d %6d\n", static_cast<unsigned long long>(seed),
                a.survived, a.hits, a.hops, a.supers, b.survived, b.hits, b.hops, b.supers, b.drops);
    std::fflush(stdout);
  }
  std::printf("median survival: without the drop %.1f s, with the drop %.1f s\n", Median(without), Median(with));
  std::printf(
      "hits by the hero's lane (lowest, middle, top): without the drop %d, %d, %d (of %d); with it %d, %d, %d (of "
      "%d)\n",
      lanesWithout[0], lanesWithout[1], lanesWithout[2], hitsWithout, lanesWith[0], lanesWith[1], lanesWith[2],
      hitsWith);
  return 0;
}
