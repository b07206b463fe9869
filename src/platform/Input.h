// Player input as the game reads it: named buttons pressed this frame, mouse buttons
// released this frame, and named axes in [-1, 1]. The backend (or a test, or a script) feeds
// events between frames; World::Step makes them "this frame" and forgets them afterwards.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lh {

class SceneObject;

// Hears everything fed to an Input, and the clicks and slider moves that a pointer or a
// script makes on the UI from outside the world, so a run can be recorded at the level the
// world receives it. What the world does itself (a focused button pressed by "MenuPress") is
// not heard: replaying its cause does it again.
class InputRecorder {
 public:
  virtual ~InputRecorder() = default;
  virtual void Pressed(std::string_view button) = 0;
  virtual void Released(int mouseButton) = 0;
  virtual void AxisSet(std::string_view axis, float value) = 0;
  virtual void Clicked(const SceneObject& button) = 0;
  virtual void Slid(const SceneObject& slider, float value) = 0;
};

class Input {
 public:
  static constexpr int kMouseButtons = 3;

  // --- Reading (game code) ---
  bool ButtonDown(std::string_view name) const;
  bool MouseButtonUp(int button) const;
  float Axis(std::string_view name) const;

  // --- Feeding (backend, tests, scripted input) ---
  void PressButton(std::string_view name);
  void ReleaseMouseButton(int button);
  // Axes hold their value until set again; clamped to [-1, 1].
  void SetAxis(std::string_view name, float value);

  // The recorder that hears this input from now on (nullptr: none); it must outlive it.
  void SetRecorder(InputRecorder* recorder) { recorder_ = recorder; }
  // Told by whoever clicks a button or moves a slider from outside the world, before the
  // click runs and after the slider took its value.
  void NoteClick(const SceneObject& button) {
    if (recorder_) recorder_->Clicked(button);
  }
  void NoteSlide(const SceneObject& slider, float value) {
    if (recorder_) recorder_->Slid(slider, value);
  }

  // Called by the world at the start of a frame.
  void BeginFrame();

 private:
  std::vector<std::string> pendingButtons_, frameButtons_;
  bool pendingMouseUp_[kMouseButtons] = {}, frameMouseUp_[kMouseButtons] = {};
  std::vector<std::pair<std::string, float>> axes_;
  InputRecorder* recorder_ = nullptr;
};

}  // namespace lh
