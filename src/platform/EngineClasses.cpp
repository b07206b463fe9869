// The engine's own components, by the names the level file uses.
#include "platform/Audio.h"
#include "platform/ClassRegistry.h"
#include "platform/FocusNavigator.h"
#include "platform/Physics2D.h"
#include "platform/Rendering.h"
#include "platform/Ui.h"

namespace lh {

// The strings are what level files must spell, so renaming one breaks the files that use it.
// Calling this again on the same registry adds nothing, because known types and operation names
// are kept as they are.
void RegisterEngineClasses(ClassRegistry& registry) {
  registry.Add<Camera>("Camera");
  registry.Add<SpriteDisplay>("SpriteDisplay");
  registry.Add<ParticleEffect>("ParticleEffect");
  registry.Add<Animator>("Animator");
  registry.Add<Collider2D>("Collider2D");
  // Only operations listed with Op can be bound by name; the argument kind is deduced from each
  // member function's signature.
  registry.Add<AudioChannel>("AudioChannel").Op("Play", &AudioChannel::Play).Op("Stop", &AudioChannel::Stop);
  registry.Add<Canvas>("Canvas");
  registry.Add<UIRect>("UIRect");
  registry.Add<TextLabel>("TextLabel");
  registry.Add<RichTextLabel>("RichTextLabel");
  registry.Add<Image>("Image");
  registry.Add<Slider>("Slider").Op("SetValue", &Slider::SetValue);
  registry.Add<FadeGroup>("FadeGroup").Op("SetAlpha", &FadeGroup::SetAlpha);
  registry.Add<Button>("Button").Op("Click", &Button::Click);
  registry.Add<FocusScope>("FocusScope");
}

}  // namespace lh
