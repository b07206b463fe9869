/*
 * Holds one ClassInfo per C++ type and runs the operations bound to buttons and sliders.
 * Registration goes through Insert and AddReset, both of which ignore repeats; the Find functions
 * then search linearly by name or type. OperationCall uses the resulting class and operation
 * pointers to find a component on its target and call it.
 */
#include "platform/ClassRegistry.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/SceneObject.h"

namespace lh {

// The result points into the operations vector, so adding another operation to the class can
// invalidate it.
const Operation* ClassInfo::FindOperation(std::string_view opName) const {
  for (auto& op : operations)
    if (op.name == opName) return &op;
  return nullptr;
}

namespace {
// The bound calls running now, innermost last. A call already among them is refused: a button
// whose click clicks itself (or two that click each other) would recurse until the stack ran out.
struct RunningCall {
  const Component* component;
  const Operation* op;
};
std::vector<RunningCall> runningCalls;
}  // namespace

// Uses the first component that matches the class, derived classes included. True means the
// operation was called, not that it achieved anything.
bool OperationCall::Invoke(const OpArg& value) const {
  if (!cls || !op) return false;
  SceneObject* object = target.Get();
  if (!object) {
    Log::Error(Concat("The target of ", Describe(), " no longer exists"));
    return false;
  }
  for (auto& component : object->Components()) {
    if (cls->matches(component.get())) {
      for (const RunningCall& running : runningCalls) {
        // The pair is compared, so a running operation may still call a different operation on the
        // same component, or the same one on another component.
        if (running.component == component.get() && running.op == op) {
          Log::Error(Concat(Describe(), " on \"", object->Path(), "\" is already running: a call to it from inside itself is refused"));
          return false;
        }
      }
      runningCalls.push_back({component.get(), op});
      // A destructor does the pop so that the entry also goes when the operation throws; otherwise
      // that call would be refused from then on.
      struct Done {
        ~Done() { runningCalls.pop_back(); }
      } done;
      // A fixed argument wins: a slider at 0.7 passes 0.7 to an operation bound without one, but a
      // call fixed at 0.2 always passes 0.2.
      bool useValue = std::holds_alternative<std::monostate>(arg) && op->arg != ArgKind::None;
      op->invoke(*component, useValue ? value : arg);
      return true;
    }
  }
  Log::Error(Concat("\"", object->Path(), "\" has no ", cls->name, " for ", Describe()));
  return false;
}

std::string OperationCall::Describe() const {
  return Concat(cls ? cls->name : "?", ".", op ? op->name : "?");
}

ClassRegistry& ClassRegistry::Global() {
  static ClassRegistry registry;
  return registry;
}

ClassInfo& ClassRegistry::Insert(std::string name, std::type_index type,
                                 std::function<std::unique_ptr<Component>()> make,
                                 bool (*matches)(const Component*)) {
  for (auto& info : classes_)
    if (info->type == type) return *info;
  // Each entry is allocated separately so that its address survives growth of the vector; builders
  // and bound calls keep pointers or references to it.
  classes_.push_back(std::make_unique<ClassInfo>(ClassInfo{std::move(name), type, std::move(make), matches, {}}));
  return *classes_.back();
}

void ClassRegistry::AddReset(void (*reset)()) {
  // A derived class without its own reset names its base's: keep one entry.
  if (std::find(resets_.begin(), resets_.end(), reset) == resets_.end()) resets_.push_back(reset);
}

void ClassRegistry::ResetStatics() const {
  for (auto reset : resets_) reset();
}

const ClassInfo* ClassRegistry::Find(std::string_view name) const {
  for (auto& info : classes_)
    if (info->name == name) return info.get();
  return nullptr;
}

const ClassInfo* ClassRegistry::Find(std::type_index type) const {
  for (auto& info : classes_)
    if (info->type == type) return info.get();
  return nullptr;
}

}  // namespace lh
