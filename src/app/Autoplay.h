// The bot behind --autoplay. Two of them:
//
// - The good bot (the default) plays as a careful person would. It clicks the main menu's Play,
//   plays its runs (one unless told more, each further one from the end screen's Play again) and
//   then stays on the end screen. In a run it reads the world only through the engine's lookups
//   (the hero by its tag and its jump controller, the objects tagged "Enemy" with their
//   positions, movers and damage, the pickups) and, each time it looks, plays every move it has
//   (wait, hop, super jump, drop) forward on a copy of the jump controller's rules against the
//   predicted paths: the timed fall a lane down, the hold above the closest enemy passing below.
//   It takes the move that keeps it unhit longest (when no one move will do, the first of the
//   best two) and, when it is safe either way, the one that touches a money, health or shield
//   enemy or a pickup. It also dodges what hurts without the tag (a level's meteors). It acts
//   after its reaction time, as a person does, then watches the move take effect before it looks
//   again.
// - The random tapper taps at random moments, as a restless player would, and never touches the
//   menus.
//
// Both draw from their own random stream, so the bot never changes the game's random numbers,
// and the same seed plays the same game.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Random.h"

namespace lh {
class World;
class SceneObject;
}  // namespace lh
class Jump;

namespace lh::app {

enum class BotKind { Good, Random };

struct BotSettings {
  BotKind kind = BotKind::Good;
  float reaction = 0.15f;  // seconds from seeing to acting
  int runs = 1;            // runs the good bot plays before it stays on the end screen
};

class Autoplay {
 public:
  static constexpr float kHorizon = 2.5f;  // seconds the good bot looks ahead
  static constexpr float kRecheck = 0.1f;  // after a move, it watches it take effect this long

  enum class Move { Stay, Hop, Super, Drop };

  // What the good bot sees of one thing in the lanes, predicted as moving in a straight line.
  struct Thing {
    glm::vec2 at{0.0f}, velocity{0.0f}, half{0.4f};  // the collider's box
    glm::vec2 centre{0.0f};                          // the object's own position
    bool damages = false;
    bool holds = false;  // an enemy: the jump controller holds the hero up over the closest one
    float worth = 0.0f;  // what touching it is worth to the bot (money, health, a shield)
  };
  // The jump controller as the bot reads it.
  struct Hero {
    glm::vec2 at{0.0f}, half{0.4f};
    float air = 0.0f, maxAir = 3.0f, step = 1.1f, superStep = 2.2f, minY = 0.0f, maxY = 0.0f;
    bool superReady = true, dropAllowed = false;
  };
  // A move played forward: how long the hero stays unhit (kHorizon: unhit all the way) and what
  // it touches of worth before that.
  struct Forecast {
    float safe = 0.0f;
    float gain = 0.0f;
    bool top = false;  // the hero reaches the top lane
  };
  struct Tally {
    int hops = 0, supers = 0, drops = 0, runs = 0;
  };

  explicit Autoplay(uint64_t seed, BotSettings settings = {}) : settings_(settings), random_(seed) {}

  // Feeds this frame's input; call before each world step.
  void Play(World& world);

  const Tally& Counts() const { return tally_; }
  // Hears every input the bot gives, as an --input line without its frame ("click
  // Canvas/MainMenu/Play", "release 0", "key Down"), so a recorder can keep them.
  void OnAction(std::function<void(std::string_view)> listener) { listener_ = std::move(listener); }

  // Sees every plan the good bot makes: what it saw, its reaction delay, and the move it chose
  // (Stay included), as Choose was asked.
  using PlanListener = std::function<void(const Hero&, const std::vector<Thing>&, float delay, Move chosen)>;
  void OnPlan(PlanListener listener) { planListener_ = std::move(listener); }

  // A move after the reaction time, and maybe a second one `secondAt` seconds from now.
  struct Plan {
    Move first = Move::Stay;
    Move second = Move::Stay;
    float secondAt = 0.0f;
  };
  // The jump controller's rules played forward for `plan`, its first move made after `delay`.
  // Within one look only the steps where something meets the hero's column are looked at, each
  // thing's place is worked out once for all plans, and a plan with a second move goes on from
  // where its first move alone stood: the same numbers as playing every step of every plan.
  static Forecast Foresee(const Hero& hero, const std::vector<Thing>& things, const Plan& plan, float delay);
  // The move for what the bot sees now, or Stay.
  static Move Choose(const Hero& hero, const std::vector<Thing>& things, float delay);

 private:
  struct Pending {
    float when;
    Move move;
  };

  void PlayRandom(World& world);
  // Clicks through the menus; true while a screen, not a run, has the bot's attention.
  bool Menus(World& world);
  void Look(World& world, const Jump& jump);
  void Act(World& world, Move move);
  void Tell(std::string_view action) const;

  BotSettings settings_;
  Random random_;  // its own stream: the bot never changes the game's random numbers
  Tally tally_;
  std::function<void(std::string_view)> listener_;
  PlanListener planListener_;
  float now_ = 0.0f, nextLook_ = 0.0f;
  int onScreen_ = 0;  // steps the screen now showing has been seen, for an unhurried click
  std::optional<Pending> pending_;
  std::vector<SceneObject*> found_;
  std::vector<Thing> things_;
  std::map<uint64_t, glm::vec2> last_;  // where each thing was at the last look, by object id
  Hero hero_;
};

}  // namespace lh::app
