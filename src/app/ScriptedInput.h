// Input from a file, for tests and recorded runs. One event per line, at a frame number
// (the first frame is 1), applied just before that frame is stepped:
//
//   # comments and blank lines are skipped
//   30 press Jump          a named button pressed this frame
//   45 release 0           a mouse button released this frame
//   50 axis Vertical -1    an axis value (held until changed)
//   60 click Canvas/MainMenu/Play   a click on the button at that object path
//   65 slide Canvas/Settings/Volume 0.4   the slider at that path set to a value
//   70 key Escape          a keyboard key by its SDL name ("Space", "Left Shift"), doing what
//                          the key table gives it (Escape presses "Pause")
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lh {
class World;
}

namespace lh::app {

class ScriptedInput {
 public:
  static constexpr size_t kMaxBytes = size_t{16} << 20;

  // Reads the file (a regular file of at most kMaxBytes); false with `error` (naming the
  // file, and the line when one is wrong) when it cannot.
  bool Load(const std::string& path, std::string& error);
  bool Parse(const std::string& text, const std::string& name, std::string& error);
  // Feeds the events of `frame` into the world.
  void Apply(int64_t frame, World& world);

 private:
  struct Event {
    int64_t frame;
    enum class Kind { Press, Release, Axis, Click, Slide, Key } kind;
    std::string name;
    float value;
    int line;
  };
  std::vector<Event> events_;
  size_t next_ = 0;
  std::string source_;
};

}  // namespace lh::app
