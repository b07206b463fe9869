// Player input as the game reads it: named buttons pressed this frame, mouse buttons
// released this frame, and named axes in [-1, 1]. The backend (or a test, or a script) feeds
// events between frames; World::Step makes them "this frame" and forgets them afterwards.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lh {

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

  // Called by the world at the start of a frame.
  void BeginFrame();

 private:
  std::vector<std::string> pendingButtons_, frameButtons_;
  bool pendingMouseUp_[kMouseButtons] = {}, frameMouseUp_[kMouseButtons] = {};
  std::vector<std::pair<std::string, float>> axes_;
};

}  // namespace lh
