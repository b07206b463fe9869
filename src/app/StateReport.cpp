#include "app/StateReport.h"

#include <map>

#include <nlohmann/json.hpp>

#include "platform/SceneObject.h"
#include "platform/World.h"

namespace lh::app {

std::string StateReport(World& world, int64_t frames, const std::vector<std::string>& errors) {
  nlohmann::ordered_json report;
  report["frames"] = frames;
  // Every live scene object, counted by name (templates are not in the level).
  std::map<std::string, int> counts;
  std::vector<SceneObject*> pending;
  world.Roots(pending);
  while (!pending.empty()) {
    SceneObject* o = pending.back();
    pending.pop_back();
    ++counts[o->Name()];
    for (Transform* child : o->GetTransform().Children()) pending.push_back(&child->Object());
  }
  report["objects"] = counts;
  report["errors"] = errors;
  return report.dump(2) + "\n";
}

}  // namespace lh::app
