// What the backend draws in the world: render parts (sprite displays, particle effects),
// and the animator that plays short sequences on them. Game code sets these; the desktop
// backend reads them every frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/Color.h"
#include "platform/Component.h"
#include "platform/EnumNames.h"
#include "platform/Random.h"

namespace lh {

// The view of the world: an orthographic camera at its object's position, showing
// `halfHeight` world units above and below, 16:9 wide. The first live camera is used.
class Camera : public Component {
 public:
  float halfHeight = 4.5f;
  Color background{0.08f, 0.09f, 0.14f, 1.0f};
  void Authored(Fields& f) override;
};

// A render part: anything drawn in the world. Switched on and off with SetEnabled.
class Renderer : public Component {
 public:
  int32_t sortingOrder = 0;  // higher is drawn later, on top

  // The texture offset of a material property; the only texture property is "_MainTex".
  // The material belongs to this renderer alone. Unknown names log an error.
  glm::vec2 TextureOffset(std::string_view property) const;
  void SetTextureOffset(std::string_view property, glm::vec2 offset);

  void Authored(Fields& f) override;

 private:
  bool HasTexture(std::string_view property) const;  // logs the ones that do not exist
  glm::vec2 mainTextureOffset_{0.0f};
};

class SpriteDisplay : public Renderer {
 public:
  SpriteRef sprite;
  Color color = colors::kWhite;  // tint, multiplied with the picture
  glm::vec2 size{1.0f, 1.0f};    // world units at scale 1
  glm::vec2 tiling{1.0f, 1.0f};  // how often the picture repeats across the size
  bool flipX = false;

  void Authored(Fields& f) override;
};

// A simple particle emitter: particles leave the object's position in a cone around its up
// axis and fade from startColor to endColor over their lifetime.
class ParticleEffect : public Renderer, public Ticking {
 public:
  struct Particle {
    glm::vec2 position, velocity;
    float age, lifetime;
  };

  bool playOnAwake = true;
  bool looping = true;
  float duration = 5.0f;       // seconds of emission per cycle
  float emissionRate = 10.0f;  // particles per second
  int32_t burst = 0;           // particles emitted at once when played
  float lifetime = 1.0f;       // seconds
  float speed = 1.0f;          // world units per second
  float spreadDegrees = 30.0f;
  float startSize = 0.1f, endSize = 0.0f;
  Color startColor = colors::kWhite, endColor{1.0f, 1.0f, 1.0f, 0.0f};
  glm::vec2 gravity{0.0f, 0.0f};
  int32_t maxParticles = 200;
  SpriteRef sprite;            // round dot when empty

  // Starts emitting (from the beginning of its duration); with children, theirs too.
  void Play(bool withChildren = true);
  // Stops emitting; living particles fade out unless `clear`.
  void Stop(bool withChildren = true, bool clear = false);
  // Removes every living particle.
  void Clear(bool withChildren = true);
  bool IsPlaying() const { return playing_; }
  const std::vector<Particle>& Particles() const { return particles_; }

  void Authored(Fields& f) override;
  void Tick(float dt) override;

 protected:
  void LiveChanged(bool live) override;

 private:
  template <class Fn>
  void ForSelfAndChildren(bool withChildren, Fn fn);
  void Emit();

  bool playing_ = false;
  bool awakened_ = false;
  float elapsed_ = 0.0f;
  float emitDebt_ = 0.0f;
  std::vector<Particle> particles_;
  Random random_{0x5eed};  // its own stream: visuals never change the game's random numbers
};

enum class AnimatorParameterType : int32_t { Trigger, Bool, Float, Int };
LH_ENUM_NAMES(AnimatorParameterType, {AnimatorParameterType::Trigger, "Trigger"},
              {AnimatorParameterType::Bool, "Bool"}, {AnimatorParameterType::Float, "Float"},
              {AnimatorParameterType::Int, "Int"})

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Trigger;
  void Authored(Fields& f) { LH_FIELDS(f, name, type); }
};

// A short sequence that a trigger plays on the object: a tween of scale and tint, and
// optionally sprite frames on its sprite display. It ends back at rest unless it holds.
struct AnimationClip {
  std::string trigger;
  float duration = 0.5f;
  glm::vec3 scaleFrom{1.0f}, scaleTo{1.0f};
  Color tintFrom = colors::kWhite, tintTo = colors::kWhite;
  std::vector<SpriteRef> frames;  // shown in turn over the duration
  bool hold = false;              // keep the last frame's look when it ends
  void Authored(Fields& f) { LH_FIELDS(f, trigger, duration, scaleFrom, scaleTo, tintFrom, tintTo, frames, hold); }
};

class Animator : public Component, public Ticking {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimationClip> clips;

  // Fires a trigger: plays the clip that answers to it, if any.
  void SetTrigger(std::string_view name);
  bool HasParameter(std::string_view name) const;

  // The look of the running clip, applied by the backend on top of the object's own.
  bool Playing() const { return current_ >= 0; }
  glm::vec3 ScaleFactor() const { return scale_; }
  Color Tint() const { return tint_; }
  const SpriteRef* Frame() const;

  void Authored(Fields& f) override;
  void Tick(float dt) override;

 private:
  void Apply();

  int current_ = -1;
  float clipTime_ = 0.0f;
  glm::vec3 scale_{1.0f};
  Color tint_ = colors::kWhite;
  int frame_ = -1;
  int held_ = -1;
};

}  // namespace lh
