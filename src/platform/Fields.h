// The binding of a class's authored fields. Every component class lists its fields once, in
// one function, and the level loader and the cloner both walk that list. A field is bound by
// its own name, written once: the member's name is its name in the level file.
//
//   void GameManager::Authored(lh::Fields& f) { LH_FIELDS(f, player, gameStage, testPickUpInterval); }
//
// is f("player", player); f("gameStage", gameStage); f("testPickUpInterval", testPickUpInterval);
// in that order (the order the loader reads and reports them in). Only a member whose level-file
// name is another (the engine's private `volume_` is "volume") is bound by hand, f("volume", volume_).
//
// Supported: bool, int32, float, string, vec2, vec3, Color (vec4), enums with LH_ENUM_NAMES,
// sprites, sound clips, templates, handles to scene objects, transforms and components,
// operation calls (buttons), std::vector of any of these, and structs with their own
// `void Authored(lh::Fields&)`.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>

#include "platform/EnumNames.h"
#include "platform/Ref.h"

// Up to 64 members a call (each LH_FIELDS_SCAN level rescans four times as often).
#define LH_FIELDS(f, ...) __VA_OPT__(LH_FIELDS_SCAN3(LH_FIELDS_ONE(f, __VA_ARGS__)))
#define LH_FIELDS_ONE(f, member, ...) \
  f(#member, member);                 \
  __VA_OPT__(LH_FIELDS_AGAIN LH_FIELDS_PARENS(f, __VA_ARGS__))
#define LH_FIELDS_PARENS ()
#define LH_FIELDS_AGAIN() LH_FIELDS_ONE
#define LH_FIELDS_SCAN3(...) LH_FIELDS_SCAN2(LH_FIELDS_SCAN2(LH_FIELDS_SCAN2(LH_FIELDS_SCAN2(__VA_ARGS__))))
#define LH_FIELDS_SCAN2(...) LH_FIELDS_SCAN1(LH_FIELDS_SCAN1(LH_FIELDS_SCAN1(LH_FIELDS_SCAN1(__VA_ARGS__))))
#define LH_FIELDS_SCAN1(...) LH_FIELDS_SCAN0(LH_FIELDS_SCAN0(LH_FIELDS_SCAN0(LH_FIELDS_SCAN0(__VA_ARGS__))))
#define LH_FIELDS_SCAN0(...) __VA_ARGS__

namespace lh {

class Sprite;
class SoundClip;
class Template;
struct OperationCall;

using SpriteRef = std::shared_ptr<const Sprite>;
using SoundRef = std::shared_ptr<const SoundClip>;

// Finds the component of one class on an object (the first one, derived classes included).
using ComponentMatcher = Component* (*)(SceneObject&);

template <class T>
Component* MatchComponent(SceneObject& object);

class Fields {
 public:
  virtual ~Fields() = default;

  template <class T>
  void operator()(const char* name, T& value);

  // --- What each kind of walker implements. Values are in-out: a loader or cloner writes
  // them, a reader only looks. ---
  virtual void Value(const char* name, bool& v) = 0;
  virtual void Value(const char* name, int32_t& v) = 0;
  virtual void Value(const char* name, float& v) = 0;
  virtual void Value(const char* name, std::string& v) = 0;
  virtual void Value(const char* name, glm::vec2& v) = 0;
  virtual void Value(const char* name, glm::vec3& v) = 0;
  virtual void Value(const char* name, glm::vec4& v) = 0;  // colours
  virtual void Value(const char* name, SpriteRef& v) = 0;
  virtual void Value(const char* name, SoundRef& v) = 0;
  virtual void Value(const char* name, Template& v) = 0;
  virtual void Value(const char* name, OperationCall& v) = 0;
  virtual void Enum(const char* name, int32_t& v, std::span<const EnumEntry> entries) = 0;
  virtual void ObjectRef(const char* name, Ref<SceneObject>& v) = 0;
  virtual void TransformRef(const char* name, Ref<Transform>& v) = 0;
  // `type` names the class the handle holds (for messages).
  virtual void ComponentRef(const char* name, Ref<Component>& v, ComponentMatcher match,
                            const std::type_info& type) = 0;
  // Arrays: `size` holds the current length and may be changed; elements follow, each
  // visited with a null name, then EndArray. Returns false to skip the array.
  virtual bool BeginArray(const char* name, size_t& size) = 0;
  virtual void EndArray() = 0;
  virtual bool BeginStruct(const char* name) = 0;
  virtual void EndStruct() = 0;
};

template <class T>
concept AuthoredStruct = requires(T& t, Fields& f) { t.Authored(f); } && !std::is_base_of_v<Component, T>;

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
void Fields::operator()(const char* name, T& value) {
  if constexpr (IsVector<T>::value) {
    size_t size = value.size();
    if (!BeginArray(name, size)) return;
    value.resize(size);
    for (auto& element : value) (*this)(nullptr, element);
    EndArray();
  } else if constexpr (NamedEnum<T>) {
    int32_t raw = static_cast<int32_t>(value);
    Enum(name, raw, EnumEntries(T{}));
    value = static_cast<T>(raw);
  } else if constexpr (std::is_same_v<T, Ref<SceneObject>>) {
    ObjectRef(name, value);
  } else if constexpr (std::is_same_v<T, Ref<Transform>>) {
    TransformRef(name, value);
  } else if constexpr (requires { typename T::RefTarget; }) {
    using Target = typename T::RefTarget;
    static_assert(std::is_base_of_v<Component, Target>, "handles name objects, transforms or components");
    Ref<Component> erased(value);
    ComponentRef(name, erased, &MatchComponent<Target>, typeid(Target));
    value = erased ? Ref<Target>(dynamic_cast<Target*>(erased.Get())) : Ref<Target>();
  } else if constexpr (AuthoredStruct<T>) {
    if (!BeginStruct(name)) return;
    value.Authored(*this);
    EndStruct();
  } else {
    Value(name, value);
  }
}

}  // namespace lh
