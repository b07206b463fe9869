// The classes the level file may name: how to make each one, the public operations that
// buttons can call on it, and the reset of its class-wide values. Game classes are registered in
// one place (the game's registration function), engine components in RegisterEngineClasses.
//
//   registry.Add<GameManager>("GameManager")          // also registers GameManager::ResetStatics
//       .Op("SavePlayer", &GameManager::SavePlayer)
//       .Op("GameRestart", &GameManager::GameRestart);
//   registry.AddStatics<InteractiveBody>();           // an abstract base: its class-wide values only
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace lh {

class SceneObject;

// The argument of a bound operation: none, or one bool, int, float or string.
using OpArg = std::variant<std::monostate, bool, int32_t, float, std::string>;
enum class ArgKind { None, Bool, Int, Float, String };

struct Operation {
  std::string name;
  ArgKind arg = ArgKind::None;
  std::function<void(Component&, const OpArg&)> invoke;
};

struct ClassInfo {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> make;
  bool (*matches)(const Component*);  // the component is of this class or derives from it
  std::vector<Operation> operations;

  const Operation* FindOperation(std::string_view opName) const;
};

// A call bound to a button or slider: an operation of a class, on the first component of that
// class on the target object, with an optional fixed argument.
struct OperationCall {
  Ref<SceneObject> target;
  const ClassInfo* cls = nullptr;
  const Operation* op = nullptr;
  OpArg arg;

  // Calls it; `value` is passed when the call has no fixed argument and the operation takes
  // one (a slider's new value). Logs and returns false when the target is gone.
  bool Invoke(const OpArg& value = {}) const;
  std::string Describe() const;  // "UIManager.HandleStartGame"
};

template <class T>
ArgKind ArgKindOf() {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
  else if constexpr (std::is_same_v<D, float>) return ArgKind::Float;
  else if constexpr (std::is_same_v<D, std::string>) return ArgKind::String;
  else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return ArgKind::Int;
  else static_assert(sizeof(D) == 0, "bound operations take bool, int, float, enum or string");
}

template <class T>
T ArgAs(const OpArg& arg) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, bool>) return std::holds_alternative<bool>(arg) ? std::get<bool>(arg) : false;
  else if constexpr (std::is_same_v<D, float>) {
    if (auto* f = std::get_if<float>(&arg)) return *f;
    if (auto* i = std::get_if<int32_t>(&arg)) return static_cast<float>(*i);
    return 0.0f;
  } else if constexpr (std::is_same_v<D, std::string>) {
    return std::holds_alternative<std::string>(arg) ? std::get<std::string>(arg) : std::string();
  } else {
    if (auto* i = std::get_if<int32_t>(&arg)) return static_cast<D>(*i);
    if (auto* f = std::get_if<float>(&arg)) return static_cast<D>(static_cast<int32_t>(*f));
    return static_cast<D>(0);
  }
}

// A class's reset of its process-wide values: `static void ResetStatics()`, when it has one.
template <class T>
concept HasResetStatics = requires { { T::ResetStatics() } -> std::same_as<void>; };

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class C>
    requires std::is_base_of_v<C, T>
  ClassBuilder& Op(std::string name, void (C::*fn)()) {
    Add({std::move(name), ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C, class A>
    requires std::is_base_of_v<C, T>
  ClassBuilder& Op(std::string name, void (C::*fn)(A)) {
    Add({std::move(name), ArgKindOf<A>(),
         [fn](Component& c, const OpArg& arg) { (static_cast<T&>(c).*fn)(ArgAs<A>(arg)); }});
    return *this;
  }

 private:
  void Add(Operation op) {
    for (auto& existing : info_.operations)
      if (existing.name == op.name) return;
    info_.operations.push_back(std::move(op));
  }
  ClassInfo& info_;
};

class ClassRegistry {
 public:
  static ClassRegistry& Global();

  // Registers T under `name` (again: the same entry), with T::ResetStatics when it has one.
  // T must be default-constructible.
  template <class T>
  ClassBuilder<T> Add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>);
    ClassInfo& info = Insert(std::move(name), typeid(T),
                             [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
                             [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; });
    if constexpr (HasResetStatics<T>) AddReset(&T::ResetStatics);
    return ClassBuilder<T>(info);
  }
  // Registers only T::ResetStatics: for a class the level never names (an abstract base).
  template <class T>
    requires HasResetStatics<T>
  void AddStatics() {
    AddReset(&T::ResetStatics);
  }

  // Every registered class back to its starting class-wide values, in registration order
  // (tests run many worlds in one process).
  void ResetStatics() const;

  const ClassInfo* Find(std::string_view name) const;
  const ClassInfo* Find(std::type_index type) const;
  const ClassInfo* Find(const Component& component) const { return Find(typeid(component)); }

 private:
  ClassInfo& Insert(std::string name, std::type_index type, std::function<std::unique_ptr<Component>()> make,
                    bool (*matches)(const Component*));
  void AddReset(void (*reset)());
  std::vector<std::unique_ptr<ClassInfo>> classes_;
  std::vector<void (*)()> resets_;
};

// Registers the engine's own components (sprites, colliders, audio channels, UI widgets, ...).
void RegisterEngineClasses(ClassRegistry& registry);

}  // namespace lh
