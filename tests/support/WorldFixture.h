// A small world to test in: fixed time step, captured log, and a probe behaviour that
// records every hook it receives as "<object>.<hook>".
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Color.h"
#include "platform/ClassRegistry.h"
#include "platform/LevelLoader.h"
#include "platform/Log.h"
#include "platform/Physics2D.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace lhtest {

class Probe : public lh::Behaviour {
 public:
  // Every probe writes here (clones too, which the cloner makes afresh).
  static std::vector<std::string>* events;

  std::function<void(Probe&)> onCreate, onStart, onFrame, onPausedFrame, onDisable;
  std::function<void(Probe&, lh::Collider2D&)> onTrigger;
  int triggers = 0;

  // Authored fields, to test the loader and the cloner.
  int32_t number = 0;
  float speed = 1.0f;
  bool flag = false;
  std::string text;
  glm::vec3 offset{0.0f};
  lh::Color tint{1.0f};
  lh::Ref<lh::SceneObject> target;
  lh::Ref<lh::Transform> anchor;
  lh::Ref<Probe> peer;
  lh::Ref<lh::AudioChannel> channel;
  lh::Template spawn;
  lh::SoundRef sound;
  std::vector<int32_t> numbers;
  std::vector<lh::Ref<lh::SceneObject>> targets;
  lh::OperationCall call;

  void Authored(lh::Fields& f) override;
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnPausedFrame() override;
  void OnTriggerContact(lh::Collider2D& other) override;
  void OnDisable() override;

  void Poke() { Record("poke"); }
  void PokeWith(int32_t n) { Record("poke " + std::to_string(n)); }

 private:
  void Record(std::string_view hook);
};

class WorldTest : public ::testing::Test {
 protected:
  WorldTest();
  ~WorldTest() override;

  void Step(int frames = 1);
  // A new object carrying a probe.
  Probe& MakeProbe(std::string name, lh::Transform* parent = nullptr);
  lh::LoadResult Load(std::string_view json);
  // The recorded events, joined by spaces, then forgotten.
  std::string TakeEvents();

  float dt = 1.0f / 60.0f;
  lh::LogCapture log;
  std::vector<std::string> events;
  lh::World world;
};

}  // namespace lhtest
