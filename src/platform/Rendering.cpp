/*
 * Holds the authored fields and running state of cameras, renderers, particle effects and
 * animators. Play and SetTrigger set up a run at once, and the Tick methods carry it forward by
 * the time passed until it ends. Nothing is drawn here: the results stay in members such as the
 * particle list and the animator's scale, tint and frame.
 */
#include "platform/Rendering.h"

#include <algorithm>
#include <cmath>

#include "platform/Assets.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"

namespace lh {

void Camera::Authored(Fields& f) { LH_FIELDS(f, halfHeight, background); }

// --- Renderer -----------------------------------------------------------------------------------

bool Renderer::HasTexture(std::string_view property) const {
  // The only property known. For others an error is logged, reads give zero and writes are
  // dropped.
  if (property == "_MainTex") return true;
  Log::Error(Concat("The material of \"", Object().Path(), "\" has no texture property ", property));
  return false;
}

glm::vec2 Renderer::TextureOffset(std::string_view property) const {
  return HasTexture(property) ? mainTextureOffset_ : glm::vec2(0.0f);
}

void Renderer::SetTextureOffset(std::string_view property, glm::vec2 offset) {
  if (HasTexture(property)) mainTextureOffset_ = offset;
}

void Renderer::Authored(Fields& f) {
  LH_FIELDS(f, sortingOrder);
  f("textureOffset", mainTextureOffset_);
}

void SpriteDisplay::Authored(Fields& f) {
  Renderer::Authored(f);
  LH_FIELDS(f, sprite, color, size, tiling, flipX);
}

// --- ParticleEffect -----------------------------------------------------------------------------

void ParticleEffect::Authored(Fields& f) {
  Renderer::Authored(f);
  LH_FIELDS(f, playOnAwake, looping, duration, emissionRate, burst, lifetime, speed, spreadDegrees, startSize, endSize,
            startColor, endColor, gravity, maxParticles, sprite);
}

template <class Fn>
void ParticleEffect::ForSelfAndChildren(bool withChildren, Fn fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  std::vector<ParticleEffect*> effects;
  Object().GetComponentsInChildren(effects, true);
  for (ParticleEffect* e : effects) fn(*e);
}

void ParticleEffect::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleEffect& e) {
    if (e.playing_) return;  // playing again does not restart it
    e.playing_ = true;
    e.elapsed_ = 0.0f;
    e.emitDebt_ = 0.0f;
    // The burst comes out immediately, but particles left from an earlier run count towards
    // maxParticles and can cut it short.
    for (int i = 0; i < e.burst; ++i) e.Emit();
  });
}

void ParticleEffect::Stop(bool withChildren, bool clear) {
  ForSelfAndChildren(withChildren, [clear](ParticleEffect& e) {
    // Without clear, particles already out live on, because Tick moves them before it looks at
    // playing_.
    e.playing_ = false;
    if (clear) e.particles_.clear();
  });
}

void ParticleEffect::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleEffect& e) { e.particles_.clear(); });
}

void ParticleEffect::LiveChanged(bool live) {
  // Plays on awake only the first time the effect becomes live; switching it off and on later does
  // not start it again.
  if (live && !awakened_) {
    awakened_ = true;
    if (playOnAwake) Play(false);
  }
}

void ParticleEffect::Emit() {
  // At the limit the particle is dropped, not postponed: Tick has already paid for it from
  // emitDebt_.
  if (static_cast<int32_t>(particles_.size()) >= maxParticles) return;
  const Transform& t = GetTransform();
  glm::vec3 origin = t.Position();
  glm::vec3 up = t.Up();
  float base = std::atan2(up.y, up.x);
  // The spread is the full width of the cone: 60 degrees gives at most 30 to either side of the up
  // direction.
  float angle = base + glm::radians(random_.Range(-spreadDegrees, spreadDegrees) * 0.5f);
  glm::vec2 direction(std::cos(angle), std::sin(angle));
  particles_.push_back({glm::vec2(origin), direction * speed * random_.Range(0.7f, 1.0f), 0.0f,
                        lifetime * random_.Range(0.8f, 1.0f)});
}

void ParticleEffect::Tick(float dt) {
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // Expired particles go before new ones are emitted, which frees their places under maxParticles.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                   particles_.end());
  if (!playing_) return;
  elapsed_ += dt;
  // A run that reaches its duration emits nothing in that tick.
  if (!looping && elapsed_ >= duration) {
    playing_ = false;
    return;
  }
  // Carries fractions between ticks: a rate of 10 with dt 0.25 adds 2.5, so from zero two
  // particles are emitted and 0.5 is kept.
  emitDebt_ += emissionRate * dt;
  while (emitDebt_ >= 1.0f) {
    emitDebt_ -= 1.0f;
    Emit();
  }
}

// --- Animator -----------------------------------------------------------------------------------

void Animator::Authored(Fields& f) { LH_FIELDS(f, parameters, clips); }

bool Animator::HasParameter(std::string_view name) const {
  return std::any_of(parameters.begin(), parameters.end(), [&](auto& p) { return p.name == name; });
}

// The first clip with this trigger starts from the beginning, even if it is already playing. An
// unknown name changes nothing.
void Animator::SetTrigger(std::string_view name) {
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i].trigger == name) {
      current_ = static_cast<int>(i);
      clipTime_ = 0.0f;
      held_ = -1;
      Apply();
      return;
    }
  }
}

// Falls back to the held clip once playing has ended. The pointer leads into clips, so it is valid
// only while those frames stay unchanged.
const SpriteRef* Animator::Frame() const {
  int clip = current_ >= 0 ? current_ : held_;
  if (clip < 0 || frame_ < 0) return nullptr;
  return &clips[clip].frames[frame_];
}

void Animator::Apply() {
  const AnimationClip& clip = clips[current_];
  // A clip without a duration goes straight to its end values.
  float u = clip.duration > 0.0f ? std::clamp(clipTime_ / clip.duration, 0.0f, 1.0f) : 1.0f;
  scale_ = glm::mix(clip.scaleFrom, clip.scaleTo, u);
  tint_ = glm::mix(clip.tintFrom, clip.tintTo, u);
  if (clip.frames.empty()) {
    frame_ = -1;
  } else {
    // With four frames, u 0.5 picks frame 2; u 1 would give 4 and is brought back to 3.
    frame_ = std::min(static_cast<int>(u * clip.frames.size()), static_cast<int>(clip.frames.size()) - 1);
  }
}

void Animator::Tick(float dt) {
  if (current_ < 0) return;
  clipTime_ += dt;
  // Applied before the end test, so a finished clip has reached its final values, which a held
  // clip then keeps.
  Apply();
  const AnimationClip& clip = clips[current_];
  if (clipTime_ < clip.duration) return;
  if (clip.hold) {
    // current_ is cleared below, so the index is kept here for Frame to find the last image.
    held_ = current_;
  } else {
    scale_ = glm::vec3(1.0f);
    tint_ = colors::kWhite;
    frame_ = -1;
    held_ = -1;
  }
  current_ = -1;
}

}  // namespace lh
