/*
 * Copies a component by running its Authored function twice: Capture records the source's values
 * into a flat list, then Apply walks the copy and takes them back in the same order. Field names
 * play no part, so position alone pairs a value with its field. References to objects inside the
 * cloned tree are redirected through the CloneMap, which must already hold the new objects and
 * components; references leading outside it stay as they are.
 */
#include "platform/FieldCopy.h"

#include <variant>

#include "platform/Assets.h"
#include "platform/ClassRegistry.h"
#include "platform/SceneObject.h"

namespace lh {
namespace {

// A type of its own, so that an array's length cannot be taken for an ordinary number in the list.
struct ArraySize {
  size_t size;
};

using Captured = std::variant<bool, int32_t, float, std::string, glm::vec2, glm::vec3, glm::vec4, SpriteRef, SoundRef,
                              Template, OperationCall, Ref<SceneObject>, Ref<Transform>, Ref<Component>, ArraySize>;

// Walks the source and records every value in order.
class Capture final : public Fields {
 public:
  // An array of three numbers takes four entries: the ArraySize, then the elements.
  std::vector<Captured> values;

  void Value(const char*, bool& v) override { values.emplace_back(v); }
  void Value(const char*, int32_t& v) override { values.emplace_back(v); }
  void Value(const char*, float& v) override { values.emplace_back(v); }
  void Value(const char*, std::string& v) override { values.emplace_back(v); }
  void Value(const char*, glm::vec2& v) override { values.emplace_back(v); }
  void Value(const char*, glm::vec3& v) override { values.emplace_back(v); }
  void Value(const char*, glm::vec4& v) override { values.emplace_back(v); }
  void Value(const char*, SpriteRef& v) override { values.emplace_back(v); }
  void Value(const char*, SoundRef& v) override { values.emplace_back(v); }
  void Value(const char*, Template& v) override { values.emplace_back(v); }
  void Value(const char*, OperationCall& v) override { values.emplace_back(v); }
  // Stored as the plain number; the names are not needed for a copy within one process.
  void Enum(const char*, int32_t& v, std::span<const EnumEntry>) override { values.emplace_back(v); }
  void ObjectRef(const char*, Ref<SceneObject>& v) override { values.emplace_back(v); }
  void TransformRef(const char*, Ref<Transform>& v) override { values.emplace_back(v); }
  void ComponentRef(const char*, Ref<Component>& v, ComponentMatcher, const std::type_info&) override {
    values.emplace_back(v);
  }
  bool BeginArray(const char*, size_t& size) override {
    values.emplace_back(ArraySize{size});
    return true;
  }
  void EndArray() override {}
  bool BeginStruct(const char*) override { return true; }
  void EndStruct() override {}
};

// Walks the copy in the same order and writes the recorded values, remapped.
class Apply final : public Fields {
 public:
  Apply(std::vector<Captured>& values, const CloneMap& map) : values_(values), map_(map) {}

  void Value(const char*, bool& v) override { Take(v); }
  void Value(const char*, int32_t& v) override { Take(v); }
  void Value(const char*, float& v) override { Take(v); }
  void Value(const char*, std::string& v) override { Take(v); }
  void Value(const char*, glm::vec2& v) override { Take(v); }
  void Value(const char*, glm::vec3& v) override { Take(v); }
  void Value(const char*, glm::vec4& v) override { Take(v); }
  void Value(const char*, SpriteRef& v) override { Take(v); }
  void Value(const char*, SoundRef& v) override { Take(v); }
  // Taken without remapping, so the copy spawns from the same template as the source.
  void Value(const char*, Template& v) override { Take(v); }
  void Value(const char*, OperationCall& v) override {
    Take(v);
    // The class, operation and fixed argument carry over unchanged; only the target moves, so a
    // button bound to an object in its own tree calls the cloned object.
    v.target = Remap(v.target.Get());
  }
  void Enum(const char*, int32_t& v, std::span<const EnumEntry>) override { Take(v); }
  void ObjectRef(const char*, Ref<SceneObject>& v) override {
    Take(v);
    v = Remap(v.Get());
  }
  void TransformRef(const char*, Ref<Transform>& v) override {
    Take(v);
    // The map has no transforms, so the way goes through the owning object: find its clone, then
    // take that clone's transform. An empty reference stays empty.
    if (Transform* t = v.Get()) v = &Remap(&t->Object())->GetTransform();
  }
  void ComponentRef(const char*, Ref<Component>& v, ComponentMatcher, const std::type_info&) override {
    Take(v);
    if (Component* c = v.Get()) {
      auto it = map_.components.find(c);
      // A component missing from the map lies outside the cloned tree, and the reference just
      // taken remains.
      if (it != map_.components.end()) v = it->second;
    }
  }
  // The length was recorded ahead of the elements, so it is handed back before they are visited
  // and the copy walks as many as the source did.
  bool BeginArray(const char*, size_t& size) override {
    ArraySize captured{0};
    Take(captured);
    size = captured.size;
    return true;
  }
  void EndArray() override {}
  bool BeginStruct(const char*) override { return true; }
  void EndStruct() override {}

 private:
  template <class T>
  void Take(T& out) {
    // Same class, same binding function: the sequence always matches.
    if (next_ < values_.size())
      if (auto* v = std::get_if<T>(&values_[next_])) out = std::move(*v);
    // Advances even when nothing was taken, which keeps later fields in step with their entries.
    ++next_;
  }
  // Returns the clone for an object in the copied tree, the object itself for one outside it, and
  // null for null.
  SceneObject* Remap(SceneObject* object) const {
    if (!object) return nullptr;
    auto it = map_.objects.find(object);
    return it != map_.objects.end() ? it->second : object;
  }

  // Both members are references, so the list and the map must outlive this walker.
  std::vector<Captured>& values_;
  const CloneMap& map_;
  size_t next_ = 0;
};

}  // namespace

// Both components must be of the same class. The source is read completely before the first write
// to the copy.
void CopyAuthoredFields(Component& from, Component& to, const CloneMap& map) {
  Capture capture;
  from.Authored(capture);
  Apply apply(capture.values, map);
  to.Authored(apply);
}

}  // namespace lh
