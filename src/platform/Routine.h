// Timed routines: C++20 coroutines that wait one frame or a number of seconds and resume
// inside the frame loop (after the frame steps). A routine is created by calling a function
// that returns `Routine`; nothing runs until a behaviour starts it with StartRoutine, which
// runs it at once up to its first wait.
//
//   Routine Blink() {
//     sprite->SetEnabled(false);
//     co_await Seconds(0.5f);      // a wait of zero or fewer seconds ends at the next frame
//     sprite->SetEnabled(true);
//   }
//
// A routine belongs to the behaviour that started it: it ends when stopped, when that
// behaviour's object is destroyed or deactivated, or when it returns. Keep Ref handles, not
// raw pointers, to other objects across a wait.
#pragma once

#include <coroutine>
#include <cstdint>
#include <utility>

namespace lh {

class World;

// Wait until the next frame.
struct NextFrame {};

// Wait until at least `seconds` of game time have passed (and at least one frame).
struct Seconds {
  explicit Seconds(float s) : seconds(s) {}
  float seconds;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct Awaiter {
    promise_type& promise;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle) const noexcept {}
    void await_resume() const noexcept {}
  };

  struct promise_type {
    World* world = nullptr;
    uint64_t issuedFrame = 0;
    double waitStart = 0.0;
    float waitSeconds = 0.0f;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    Awaiter await_transform(NextFrame);
    Awaiter await_transform(Seconds wait);
    // True once the current wait is over at the world's present frame and time.
    bool WaitOver() const;
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;

  explicit operator bool() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

// Identifies a started routine; tests empty once it has ended or been stopped.
struct RoutineHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  bool operator==(const RoutineHandle&) const = default;
};

}  // namespace lh
