#include "platform/LevelLoader.h"

#include <cxxabi.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Assets.h"
#include "platform/ClassRegistry.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"

namespace lh {
namespace {

using json = nlohmann::json;

// Thrown inside the loader only; LoadText turns it into the one error line.
struct LoadError {
  std::string message;
};

std::string Show(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case json::value_t::string: return Concat("\"", v.get<std::string>(), "\"");
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return v.dump();
  }
}

std::string ReadableClassName(const std::type_info& type) {
  if (const ClassInfo* info = ClassRegistry::Global().Find(std::type_index(type))) return info->name;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  if (size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

struct Pending {
  Component* component;
  const json* node;
  const ClassInfo* cls;
  SceneObject* treeRoot;  // the template root for template objects, else nullptr
};

struct Context {
  World& world;
  std::string file;
  std::vector<SceneObject*> roots, templates;
  std::map<std::string, SceneObject*, std::less<>> templateNames;  // by name and by catalogue path
  std::vector<std::pair<std::string, SceneObject*>> catalogue;
  std::vector<Pending> pending;

  [[noreturn]] void Fail(const SceneObject* object, std::string_view what) const {
    if (object) throw LoadError{Concat(file, ": object \"", object->Path(), "\": ", what)};
    throw LoadError{Concat(file, ": ", what)};
  }

  SceneObject* Resolve(std::string_view path, SceneObject* treeRoot) const {
    std::string_view first = path.substr(0, path.find('/'));
    std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view();
    auto descend = [&](SceneObject* root) -> SceneObject* {
      if (rest.empty()) return root;
      Transform* t = root->GetTransform().Find(rest);
      return t ? &t->Object() : nullptr;
    };
    if (treeRoot) return treeRoot->Name() == first ? descend(treeRoot) : nullptr;
    for (SceneObject* root : roots)
      if (root->Name() == first)
        if (SceneObject* found = descend(root)) return found;
    return nullptr;
  }
};

glm::vec3 ReadVector(const json& v, float defaultZ, const Context& ctx, const SceneObject* object, std::string_view key) {
  if (!v.is_array() || v.size() < 2 || v.size() > 3)
    ctx.Fail(object, Concat("\"", key, "\" must be [x, y] or [x, y, z], not ", Show(v)));
  for (auto& c : v)
    if (!c.is_number()) ctx.Fail(object, Concat("\"", key, "\" must hold numbers, not ", Show(c)));
  return {v[0].get<float>(), v[1].get<float>(), v.size() == 3 ? v[2].get<float>() : defaultZ};
}

// Walks a component's Authored() list against its JSON object.
class JsonFields final : public Fields {
 public:
  JsonFields(Context& ctx, const Pending& p) : ctx_(ctx), p_(p) { stack_.push_back({p.node, 0, {"class", "enabled"}, ""}); }

  void Finish() { CheckUnknown(stack_.back()); }

  void Value(const char* name, bool& v) override {
    if (const json* j = Take(name)) v = Check(j->is_boolean(), *j, "true or false").get<bool>();
  }
  void Value(const char* name, int32_t& v) override {
    if (const json* j = Take(name)) v = Int(*j);
  }
  void Value(const char* name, float& v) override {
    if (const json* j = Take(name)) v = Check(j->is_number(), *j, "a number").get<float>();
  }
  void Value(const char* name, std::string& v) override {
    if (const json* j = Take(name)) v = Check(j->is_string(), *j, "a string").get<std::string>();
  }
  void Value(const char* name, glm::vec2& v) override {
    if (const json* j = Take(name)) {
      Check(j->is_array() && j->size() == 2 && (*j)[0].is_number() && (*j)[1].is_number(), *j, "[x, y]");
      v = {(*j)[0].get<float>(), (*j)[1].get<float>()};
    }
  }
  void Value(const char* name, glm::vec3& v) override {
    if (const json* j = Take(name)) {
      bool ok = j->is_array() && (j->size() == 2 || j->size() == 3);
      if (ok)
        for (auto& c : *j) ok = ok && c.is_number();
      Check(ok, *j, "[x, y] or [x, y, z]");
      v = {(*j)[0].get<float>(), (*j)[1].get<float>(), j->size() == 3 ? (*j)[2].get<float>() : 0.0f};
    }
  }
  void Value(const char* name, glm::vec4& v) override {
    if (const json* j = Take(name)) v = Colour(*j);
  }
  void Value(const char* name, SpriteRef& v) override {
    if (const json* j = Take(name)) {
      if (j->is_null()) return v.reset();
      std::string error;
      v = ctx_.world.GetAssets().LoadSprite(Check(j->is_string(), *j, "a sprite file path").get<std::string>(), &error);
      if (!v) Fail(error);
    }
  }
  void Value(const char* name, SoundRef& v) override {
    if (const json* j = Take(name)) {
      if (j->is_null()) return v.reset();
      std::string error;
      v = ctx_.world.GetAssets().LoadSound(Check(j->is_string(), *j, "a sound file path").get<std::string>(), &error);
      if (!v) Fail(error);
    }
  }
  void Value(const char* name, Template& v) override {
    if (const json* j = Take(name)) {
      if (j->is_null()) return void(v = Template());
      std::string key = Check(j->is_string(), *j, "a template name").get<std::string>();
      auto it = ctx_.templateNames.find(key);
      if (it == ctx_.templateNames.end()) Fail(Concat("no template named \"", key, "\""));
      v = Template(it->second);
    }
  }
  void Value(const char* name, OperationCall& v) override {
    const json* j = Take(name);
    if (!j) return;
    Check(j->is_object(), *j, R"({"target": path, "call": "Class.Operation"})");
    for (auto& [key, value] : j->items())
      if (key != "target" && key != "call" && key != "arg") Fail(Concat("unknown key \"", key, "\" in a call"));
    auto target = j->find("target");
    auto call = j->find("call");
    if (target == j->end() || !target->is_string()) Fail("a call needs a \"target\" object path");
    if (call == j->end() || !call->is_string()) Fail("a call needs \"call\": \"Class.Operation\"");
    std::string text = call->get<std::string>();
    size_t dot = text.rfind('.');
    if (dot == std::string::npos) Fail(Concat("\"", text, "\" is not Class.Operation"));
    const ClassInfo* cls = ClassRegistry::Global().Find(std::string_view(text).substr(0, dot));
    if (!cls) Fail(Concat("unknown class \"", text.substr(0, dot), "\" in a call"));
    const Operation* op = cls->FindOperation(std::string_view(text).substr(dot + 1));
    if (!op) Fail(Concat(cls->name, " has no operation \"", text.substr(dot + 1), "\""));
    SceneObject* object = Object(target->get<std::string>());
    bool has = false;
    for (auto& c : object->Components()) has = has || cls->matches(c.get());
    if (!has) Fail(Concat("object \"", object->Path(), "\" has no ", cls->name));
    v.target = object;
    v.cls = cls;
    v.op = op;
    v.arg = {};
    auto arg = j->find("arg");
    if (arg == j->end()) return;
    switch (op->arg) {
      case ArgKind::None: Fail(Concat(v.Describe(), " takes no argument"));
      case ArgKind::Bool: v.arg = Check(arg->is_boolean(), *arg, "true or false").get<bool>(); break;
      case ArgKind::Int: v.arg = Int(*arg); break;
      case ArgKind::Float: v.arg = Check(arg->is_number(), *arg, "a number").get<float>(); break;
      case ArgKind::String: v.arg = Check(arg->is_string(), *arg, "a string").get<std::string>(); break;
    }
  }
  void Enum(const char* name, int32_t& v, std::span<const EnumEntry> entries) override {
    const json* j = Take(name);
    if (!j) return;
    for (const EnumEntry& e : entries) {
      if ((j->is_string() && j->get<std::string>() == e.name) || (j->is_number_integer() && j->get<int64_t>() == e.value)) {
        v = e.value;
        return;
      }
    }
    std::string names;
    for (const EnumEntry& e : entries) names += (names.empty() ? "" : ", ") + std::string(e.name);
    Fail(Concat("expected one of ", names, ", got ", Show(*j)));
  }
  void ObjectRef(const char* name, Ref<SceneObject>& v) override {
    if (const json* j = Take(name)) v = j->is_null() ? nullptr : Object(Path(*j));
  }
  void TransformRef(const char* name, Ref<Transform>& v) override {
    if (const json* j = Take(name)) v = j->is_null() ? nullptr : &Object(Path(*j))->GetTransform();
  }
  void ComponentRef(const char* name, Ref<Component>& v, ComponentMatcher match, const std::type_info& type) override {
    const json* j = Take(name);
    if (!j) return;
    if (j->is_null()) return v.Reset();
    SceneObject* object = Object(Path(*j));
    Component* found = match(*object);
    if (!found) Fail(Concat("object \"", object->Path(), "\" has no ", ReadableClassName(type)));
    v = found;
  }
  bool BeginArray(const char* name, size_t& size) override {
    const json* j = Take(name);
    if (!j) return false;
    Check(j->is_array(), *j, "an array");
    size = j->size();
    stack_.push_back({j, 0, {}, label_});
    return true;
  }
  void EndArray() override { stack_.pop_back(); }
  bool BeginStruct(const char* name) override {
    const json* j = Take(name);
    if (!j) return false;
    Check(j->is_object(), *j, "an object");
    stack_.push_back({j, 0, {}, label_});
    return true;
  }
  void EndStruct() override {
    CheckUnknown(stack_.back());
    stack_.pop_back();
  }

 private:
  struct Frame {
    const json* node;
    size_t next;
    std::vector<std::string> used;
    std::string label;
  };

  const json* Take(const char* name) {
    Frame& f = stack_.back();
    if (f.node->is_array()) {
      size_t index = f.next++;
      label_ = Concat(f.label, "[", index, "]");
      return index < f.node->size() ? &(*f.node)[index] : nullptr;
    }
    label_ = f.label.empty() ? std::string(name) : f.label + "." + name;
    f.used.emplace_back(name);
    auto it = f.node->find(name);
    return it == f.node->end() ? nullptr : &*it;
  }

  void CheckUnknown(const Frame& f) {
    if (!f.node->is_object()) return;
    for (auto& [key, value] : f.node->items()) {
      if (std::find(f.used.begin(), f.used.end(), key) == f.used.end()) {
        label_ = f.label.empty() ? key : f.label + "." + key;
        Fail(Concat(p_.cls->name, " has no such field"));
      }
    }
  }

  [[noreturn]] void Fail(std::string_view what) const {
    ctx_.Fail(&p_.component->Object(), Concat(p_.cls->name, " field \"", label_, "\": ", what));
  }

  const json& Check(bool ok, const json& j, std::string_view expected) const {
    if (!ok) Fail(Concat("expected ", expected, ", got ", Show(j)));
    return j;
  }

  int32_t Int(const json& j) const {
    Check(j.is_number_integer(), j, "a whole number");
    int64_t value = j.get<int64_t>();
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX)) value = INT64_MAX;
    if (value < INT32_MIN || value > INT32_MAX) Fail(Concat(j.dump(), " is out of range"));
    return static_cast<int32_t>(value);
  }

  glm::vec4 Colour(const json& j) const {
    if (j.is_string()) {
      std::string s = j.get<std::string>();
      bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
      if (!ok) Fail(Concat("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got ", Show(j)));
      auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
      return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    }
    bool ok = j.is_array() && (j.size() == 3 || j.size() == 4);
    if (ok)
      for (auto& c : j) ok = ok && c.is_number();
    Check(ok, j, "a colour [r, g, b] or [r, g, b, a]");
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
  }

  std::string Path(const json& j) const { return Check(j.is_string(), j, "an object path").get<std::string>(); }

  SceneObject* Object(const std::string& path) const {
    SceneObject* found = ctx_.Resolve(path, p_.treeRoot);
    if (!found) {
      if (p_.treeRoot) Fail(Concat("no object \"", path, "\" inside template \"", p_.treeRoot->Name(), "\""));
      Fail(Concat("no object \"", path, "\""));
    }
    return found;
  }

  Context& ctx_;
  const Pending& p_;
  std::vector<Frame> stack_;
  std::string label_;
};

SceneObject& BuildObject(Context& ctx, const json& node, Transform* parent, bool isTemplate, SceneObject* treeRoot) {
  if (!node.is_object()) ctx.Fail(parent ? &parent->Object() : nullptr, Concat("an object must be a JSON object, not ", Show(node)));
  auto name = node.find("name");
  if (name == node.end() || !name->is_string() || name->get<std::string>().empty())
    ctx.Fail(parent ? &parent->Object() : nullptr, "every object needs a \"name\"");
  SceneObject& object = isTemplate ? ctx.world.CreateTemplate(name->get<std::string>(), parent)
                                   : ctx.world.Create(name->get<std::string>(), parent);
  if (!parent) (isTemplate ? ctx.templates : ctx.roots).push_back(&object);
  if (!treeRoot && isTemplate) treeRoot = &object;
  Transform& t = object.GetTransform();

  for (auto& [key, value] : node.items()) {
    if (key == "name" || key == "components" || key == "children") continue;
    if (key == "tag") {
      if (!value.is_string()) ctx.Fail(&object, Concat("\"tag\" must be a string, not ", Show(value)));
      object.SetTag(value.get<std::string>());
    } else if (key == "active") {
      if (!value.is_boolean()) ctx.Fail(&object, Concat("\"active\" must be true or false, not ", Show(value)));
      object.SetActive(value.get<bool>());
    } else if (key == "position") {
      t.SetLocalPosition(ReadVector(value, 0.0f, ctx, &object, key));
    } else if (key == "rotation") {
      if (!value.is_number()) ctx.Fail(&object, Concat("\"rotation\" must be degrees, not ", Show(value)));
      t.SetLocalRotation(glm::angleAxis(glm::radians(value.get<float>()), glm::vec3(0, 0, 1)));
    } else if (key == "scale") {
      t.SetLocalScale(value.is_number() ? glm::vec3(value.get<float>()) : ReadVector(value, 1.0f, ctx, &object, key));
    } else if (key == "path" && isTemplate && !parent) {
      if (!value.is_string()) ctx.Fail(&object, "\"path\" must be a catalogue path string");
      ctx.catalogue.emplace_back(value.get<std::string>(), &object);
      ctx.templateNames.emplace(value.get<std::string>(), &object);
    } else {
      ctx.Fail(&object, Concat("unknown key \"", key, "\""));
    }
  }
  if (isTemplate && !parent) ctx.templateNames.emplace(object.Name(), &object);

  if (auto components = node.find("components"); components != node.end()) {
    if (!components->is_array()) ctx.Fail(&object, "\"components\" must be an array");
    for (const json& c : *components) {
      if (!c.is_object()) ctx.Fail(&object, Concat("a component must be an object, not ", Show(c)));
      auto cls = c.find("class");
      if (cls == c.end() || !cls->is_string()) ctx.Fail(&object, "every component needs a \"class\"");
      const ClassInfo* info = ClassRegistry::Global().Find(cls->get<std::string>());
      if (!info) ctx.Fail(&object, Concat("unknown class \"", cls->get<std::string>(), "\""));
      auto component = info->make();
      if (auto enabled = c.find("enabled"); enabled != c.end()) {
        if (!enabled->is_boolean()) ctx.Fail(&object, Concat(info->name, " \"enabled\" must be true or false"));
        component->SetEnabled(enabled->get<bool>());
      }
      Component& added = object.Attach(std::move(component));
      ctx.pending.push_back({&added, &c, info, treeRoot});
    }
  }
  if (auto children = node.find("children"); children != node.end()) {
    if (!children->is_array()) ctx.Fail(&object, "\"children\" must be an array");
    for (const json& child : *children) BuildObject(ctx, child, &t, isTemplate, treeRoot);
  }
  return object;
}

}  // namespace

LoadResult LevelLoader::LoadFile(World& world, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::string error = Concat(path, ": cannot open the level file");
    Log::Error(error);
    return {false, error, {}};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return LoadText(world, text.str(), path);
}

LoadResult LevelLoader::LoadText(World& world, std::string_view text, std::string_view fileName) {
  Context ctx{world, std::string(fileName), {}, {}, {}, {}, {}};
  world.BeginBuild();
  try {
    json doc;
    try {
      doc = json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::parse_error& e) {
      std::string what = e.what();
      if (size_t colon = what.find("] "); colon != std::string::npos) what = what.substr(colon + 2);
      ctx.Fail(nullptr, what);
    }
    if (!doc.is_object()) ctx.Fail(nullptr, "the level must be a JSON object with \"objects\" and \"templates\"");
    for (auto& [key, value] : doc.items())
      if (key != "objects" && key != "templates") ctx.Fail(nullptr, Concat("unknown key \"", key, "\" at the top"));
    for (const char* section : {"templates", "objects"}) {
      auto list = doc.find(section);
      if (list == doc.end()) continue;
      if (!list->is_array()) ctx.Fail(nullptr, Concat("\"", section, "\" must be an array"));
      for (const json& node : *list) BuildObject(ctx, node, nullptr, std::string_view(section) == "templates", nullptr);
    }
    // Fields last: every object the handles may name exists by now.
    for (const Pending& p : ctx.pending) {
      JsonFields fields(ctx, p);
      p.component->Authored(fields);
      fields.Finish();
    }
  } catch (const LoadError& e) {
    for (SceneObject* o : ctx.roots) world.DestroyNow(*o);
    for (SceneObject* o : ctx.templates) world.DestroyNow(*o);
    world.EndBuild();
    Log::Error(e.message);
    return {false, e.message, {}};
  }
  for (auto& [path, root] : ctx.catalogue) world.GetAssets().AddTemplate(path, *root);
  // Only now, with every field set, do the creation hooks run, in the order of the file.
  std::vector<ObjectId> ids;
  for (SceneObject* o : ctx.roots) ids.push_back(o->Id());
  world.EndBuild();
  LoadResult result{true, {}, {}};
  for (ObjectId id : ids)
    if (SceneObject* o = ObjectRegistry::Resolve(id)) result.roots.push_back(o);
  return result;
}

}  // namespace lh
