/*
 * Builds a level's objects from JSON text in two passes. The first creates objects with their
 * components, follows includes and notes each component in a pending list; the second sets the
 * fields, so a handle can name an object written later. A Context carries the lists, the current
 * file and the running limits through both. A fault is thrown as a LoadError, on which Build
 * destroys what it made and returns one message. A check takes the same path in a scratch world
 * and keeps nothing; a load ends the build and so lets the creation hooks run.
 */
#include "platform/LevelLoader.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>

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
  // The whole line, file name and object included. The struct derives from nothing, so handlers
  // for json::exception and std::exception let it pass up to Build's outer catch.
  std::string message;
};

// Text from the file, quoted for an error line: control characters escaped (the line stays
// one line) and cut short, so a huge value cannot make a huge message.
std::string Quote(std::string_view text) {
  constexpr size_t kLongest = 80;
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    // The cut may fall inside a UTF-8 character, so trailing continuation bytes (10xxxxxx) go
    // first, then the lead byte before them. A whole multi-byte character that ends exactly at the
    // cut is dropped too. The opening quote is ASCII and stops the loop.
    if (i == kLongest) {
      while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
      if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();  // a cut character
      out += "...";
      break;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    // A newline, 0x0A, becomes the four characters \x0a: the high nibble 0 and the low nibble 10
    // each pick a hex digit. Bytes from 0x80 up pass unchanged, which keeps UTF-8 text readable.
    if (c < 0x20 || c == 0x7F)
      out += Concat("\\x", "0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]);
    else
      out.push_back(static_cast<char>(c));
  }
  return out + "\"";
}

std::string Show(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case json::value_t::string: return Quote(v.get_ref<const std::string&>());
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return v.dump();
  }
}

// A JSON number as a float; false when it does not fit one (1e39).
bool ToFloat(const json& j, float& out) {
  // The range is tested on the double, because converting a value beyond a float's range is
  // undefined. 1e39 is finite as a double but above the largest float, about 3.4e38, so it is
  // refused and out stays as it was. Callers make sure first that j is a number, or get would
  // throw.
  double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// Names a type for an error line: the registry's name when the class is registered, else the
// demangled C++ name without its namespaces, so lh::Button reads Button. __cxa_demangle allocates
// with malloc, hence the free, which also accepts the null of a failed call; the raw type name
// then stands in.
std::string ReadableClassName(const std::type_info& type) {
  if (const ClassInfo* info = ClassRegistry::Global().Find(std::type_index(type))) return info->name;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  if (size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

// One component whose fields wait for the second pass. It owns nothing: node points into a parsed
// document and file into Context::files, so both must stay where they are until the last field is
// set.
struct Pending {
  Component* component;
  const json* node;
  const ClassInfo* cls;
  SceneObject* treeRoot;  // the template root for template objects, else nullptr
  const std::string* file;  // where its fields are written
};

// The state of one load. files and documents are deques: adding at the end leaves existing
// elements in place, and Pending, file and the references in Include keep pointing at them. A
// vector would move them as it grows.
struct Context {
  // file takes the address of an element of files, so files must stay declared before it: members
  // are initialised in declaration order.
  Context(World& w, std::string_view fileName) : world(w), file(&files.emplace_back(fileName)) {}

  World& world;
  std::deque<std::string> files;  // the level's and each included file's name, for messages
  const std::string* file;        // the file being read, named in every error line
  std::vector<SceneObject*> roots, templates;
  std::map<std::string, SceneObject*, std::less<>> templateNames;  // by name and by catalogue path
  std::vector<std::pair<std::string, SceneObject*>> catalogue;
  std::vector<Pending> pending;
  std::deque<json> documents;  // included files, parsed: they stay until the fields are set
  std::vector<std::filesystem::path> including;  // the files being read, outermost first
  int includeDepth = 0;                          // 0 in the level, 1 in a file it includes, ...
  size_t bytes = 0;                              // text read, the level and its includes together

  [[noreturn]] void Fail(const SceneObject* object, std::string_view what) const {
    if (object) throw LoadError{Concat(*file, ": object ", Quote(object->Path()), ": ", what)};
    throw LoadError{Concat(*file, ": ", what)};
  }

  // Finds an object by path. "Menu/Panel/Play" splits into the root's name "Menu" and the rest
  // "Panel/Play", which Transform::Find looks up; a bare "Menu" leaves no rest and gives the root
  // itself. With a treeRoot only that template's tree is searched. Otherwise the roots of this
  // load are tried in order, and when several share a name, the first that holds the rest wins.
  // Objects already in the world are not seen.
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

// defaultZ fills in for a missing third number: a position [2, 3] becomes (2, 3, 0), a scale [2,
// 3] becomes (2, 3, 1), which leaves depth unscaled.
glm::vec3 ReadVector(const json& v, float defaultZ, const Context& ctx, const SceneObject* object, std::string_view key) {
  if (!v.is_array() || v.size() < 2 || v.size() > 3)
    ctx.Fail(object, Concat("\"", key, "\" must be [x, y] or [x, y, z], not ", Show(v)));
  glm::vec3 out(0.0f, 0.0f, defaultZ);
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) ctx.Fail(object, Concat("\"", key, "\" must hold numbers, not ", Show(v[i])));
    if (!ToFloat(v[i], out[static_cast<int>(i)])) ctx.Fail(object, Concat("\"", key, "\": ", v[i].dump(), " is out of range"));
  }
  return out;
}

// Walks a component's Authored() list against its JSON object.
class JsonFields final : public Fields {
 public:
  // "class" and "enabled" count as used from the start, because BuildObject has already read them;
  // otherwise CheckUnknown would report them as fields the component does not have.
  JsonFields(Context& ctx, const Pending& p) : ctx_(ctx), p_(p) { stack_.push_back({p.node, 0, {"class", "enabled"}, ""}); }

  // Must come after Authored has run: only then does the used list hold each name the component
  // asked for, so that a key left over is a mistake in the file.
  void Finish() { CheckUnknown(stack_.back()); }

  void Value(const char* name, bool& v) override {
    // As in the overloads below, a key that is absent leaves v at the value the component already
    // has.
    if (const json* j = Take(name)) v = Check(j->is_boolean(), *j, "true or false").get<bool>();
  }
  void Value(const char* name, int32_t& v) override {
    if (const json* j = Take(name)) v = Int(*j);
  }
  void Value(const char* name, float& v) override {
    if (const json* j = Take(name)) v = Float(*j);
  }
  void Value(const char* name, std::string& v) override {
    if (const json* j = Take(name)) v = Check(j->is_string(), *j, "a string").get<std::string>();
  }
  void Value(const char* name, glm::vec2& v) override {
    if (const json* j = Take(name)) {
      Check(j->is_array() && j->size() == 2 && (*j)[0].is_number() && (*j)[1].is_number(), *j, "[x, y]");
      v = {Float((*j)[0]), Float((*j)[1])};
    }
  }
  void Value(const char* name, glm::vec3& v) override {
    if (const json* j = Take(name)) {
      bool ok = j->is_array() && (j->size() == 2 || j->size() == 3);
      if (ok)
        for (auto& c : *j) ok = ok && c.is_number();
      Check(ok, *j, "[x, y] or [x, y, z]");
      v = {Float((*j)[0]), Float((*j)[1]), j->size() == 3 ? Float((*j)[2]) : 0.0f};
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
      // One map holds both names and catalogue paths. The templates have all been built by now, so
      // a template may name one that comes later in the file, or itself.
      auto it = ctx_.templateNames.find(key);
      if (it == ctx_.templateNames.end()) Fail(Concat("no template named ", Quote(key)));
      v = Template(it->second);
    }
  }
  void Value(const char* name, OperationCall& v) override {
    const json* j = Take(name);
    if (!j) return;
    Check(j->is_object(), *j, R"({"target": path, "call": "Class.Operation"})");
    for (auto& [key, value] : j->items())
      if (key != "target" && key != "call" && key != "arg") Fail(Concat("unknown key ", Quote(key), " in a call"));
    auto target = j->find("target");
    auto call = j->find("call");
    if (target == j->end() || !target->is_string()) Fail("a call needs a \"target\" object path");
    if (call == j->end() || !call->is_string()) Fail("a call needs \"call\": \"Class.Operation\"");
    std::string text = call->get<std::string>();
    size_t dot = text.rfind('.');
    if (dot == std::string::npos) Fail(Concat(Quote(text), " is not Class.Operation"));
    const ClassInfo* cls = ClassRegistry::Global().Find(std::string_view(text).substr(0, dot));
    if (!cls) Fail(Concat("unknown class ", Quote(text.substr(0, dot)), " in a call"));
    const Operation* op = cls->FindOperation(std::string_view(text).substr(dot + 1));
    if (!op) Fail(Concat(cls->name, " has no operation ", Quote(text.substr(dot + 1))));
    SceneObject* object = Object(target->get<std::string>());
    bool has = false;
    for (auto& c : object->Components()) has = has || cls->matches(c.get());
    if (!has) Fail(Concat("object ", Quote(object->Path()), " has no ", cls->name));
    // Filled in before the argument is read, since the None case below asks v.Describe() for its
    // message. Without "arg" the argument stays empty.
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
      case ArgKind::Float: v.arg = Float(*arg); break;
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
    if (!found) Fail(Concat("object ", Quote(object->Path()), " has no ", ReadableClassName(type)));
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
  // One array or object that is being read. next is the index of the next element and matters for
  // arrays only; used lists the keys asked for and matters for objects only; label is the way here
  // from the component, put in front of names in messages.
  struct Frame {
    const json* node;
    size_t next;
    std::vector<std::string> used;
    std::string label;
  };

  // Fetches the value of one field, or null when the file does not give it. In an array the name
  // is ignored and each call moves to the next element. label_ is set even for a missing value,
  // since Fail and the Begin calls read it: an array "waves" of structs gives "waves", then
  // "waves[2]", then "waves[2].count".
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

  // Names the field through label_, which the last Take set, so a value has to be checked before
  // the next one is taken.
  [[noreturn]] void Fail(std::string_view what) const {
    ctx_.Fail(&p_.component->Object(), Concat(p_.cls->name, " field ", Quote(label_), ": ", what));
  }

  const json& Check(bool ok, const json& j, std::string_view expected) const {
    if (!ok) Fail(Concat("expected ", expected, ", got ", Show(j)));
    return j;
  }

  float Float(const json& j) const {
    float out = 0.0f;
    if (!ToFloat(Check(j.is_number(), j, "a number"), out)) Fail(Concat(j.dump(), " is out of range"));
    return out;
  }

  int32_t Int(const json& j) const {
    Check(j.is_number_integer(), j, "a whole number");
    int64_t value = j.get<int64_t>();
    // An unsigned value above INT64_MAX would turn negative when read as int64_t:
    // 18446744073709551615 would become -1 and pass the test below. An unsigned value past
    // INT32_MAX is therefore swapped for one that test refuses.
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
      // Two hex digits become a channel from 0 to 1: in "#FF8000" the pairs at 1, 3 and 5 give
      // 1.0, 128/255 (about 0.502) and 0, with alpha 1 as there is no fourth pair. The digits were
      // checked above, so stoi has valid input.
      auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
      return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    }
    bool ok = j.is_array() && (j.size() == 3 || j.size() == 4);
    if (ok)
      for (auto& c : j) ok = ok && c.is_number();
    Check(ok, j, "a colour [r, g, b] or [r, g, b, a]");
    return {Float(j[0]), Float(j[1]), Float(j[2]), j.size() == 4 ? Float(j[3]) : 1.0f};
  }

  std::string Path(const json& j) const { return Check(j.is_string(), j, "an object path").get<std::string>(); }

  SceneObject* Object(const std::string& path) const {
    SceneObject* found = ctx_.Resolve(path, p_.treeRoot);
    if (!found) {
      if (p_.treeRoot) Fail(Concat("no object ", Quote(path), " inside template ", Quote(p_.treeRoot->Name())));
      Fail(Concat("no object ", Quote(path)));
    }
    return found;
  }

  Context& ctx_;
  const Pending& p_;
  std::vector<Frame> stack_;
  std::string label_;
};

// nlohmann's message without its "[json.exception.parse_error.101] " prefix.
std::string JsonMessage(const json::exception& e) {
  std::string what = e.what();
  if (size_t bracket = what.find("] "); bracket != std::string::npos) what = what.substr(bracket + 2);
  return what;
}

// Reads the text through once without building anything, for its first syntax error or the
// point where arrays and objects nest deeper than the cap. Nothing is kept, so the pass costs a
// scan of the text; nlohmann's callback parser would do the same check in time quadratic in
// the length of a list (each closed object searches its whole parent for a discarded entry).
class NestingCheck final : public json::json_sax_t {
 public:
  // The error line's text, or empty when the text parses within the cap.
  const std::string& Error() const { return error_; }

  bool start_object(std::size_t) override { return Open(); }
  bool start_array(std::size_t) override { return Open(); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const json::exception& e) override {
    error_ = JsonMessage(e);
    return false;
  }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool key(string_t&) override { return true; }

 private:
  bool Open() {
    // Tested before counting, so kMaxNesting levels are accepted and the next one is refused. The
    // text is set here because returning false stops the scan without a call to parse_error.
    if (open_ >= LevelLoader::kMaxNesting) {
      error_ = Concat("arrays and objects nest deeper than ", LevelLoader::kMaxNesting, " levels");
      return false;
    }
    ++open_;
    return true;
  }
  bool Close() {
    --open_;
    return true;
  }

  int open_ = 0;  // arrays and objects open around the current point
  std::string error_;
};

// Parses one file's text. Every JSON error is a load error (a number beyond a double's range
// is an out_of_range, not a parse_error), and nesting is cut off before it gets deep enough
// to matter to anything that walks the tree. The check reads the text first, the same way the
// parse does, so whichever fault comes first in the text is the one named.
json Parse(Context& ctx, std::string_view text) {
  try {
    NestingCheck check;
    json::sax_parse(text.begin(), text.end(), &check, json::input_format_t::json, /*strict=*/true,
                    /*ignore_comments=*/true);
    // Fail throws a LoadError, which the handler below does not catch, so the message is not
    // wrapped a second time.
    if (!check.Error().empty()) ctx.Fail(nullptr, check.Error());
    return json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const json::exception& e) {
    ctx.Fail(nullptr, JsonMessage(e));  // the check has read the same text: a net only
  }
}

// Declared early because the builders recurse: BuildEntries calls BuildEntry, which calls
// BuildObject or Include, and both come back to BuildEntries. parent is null at the top of the
// level; treeRoot is null outside templates, and for a template's own root until BuildObject has
// created it.
void BuildEntry(Context& ctx, const json& node, Transform* parent, bool isTemplate, SceneObject* treeRoot,
                const std::string& label);

// Builds each entry of a list of objects ("objects", "children", an included list).
void BuildEntries(Context& ctx, const json& list, Transform* parent, bool isTemplate, SceneObject* treeRoot,
                  std::string_view listName) {
  for (size_t i = 0; i < list.size(); ++i)
    BuildEntry(ctx, list[i], parent, isTemplate, treeRoot, Concat("entry [", i, "] of ", listName));
}

SceneObject& BuildObject(Context& ctx, const json& node, Transform* parent, bool isTemplate, SceneObject* treeRoot,
                         const std::string& label) {
  auto name = node.find("name");
  if (name == node.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
    ctx.Fail(parent ? &parent->Object() : nullptr, Concat(label, ": every object needs a \"name\""));
  SceneObject& object = isTemplate ? ctx.world.CreateTemplate(name->get<std::string>(), parent)
                                   : ctx.world.Create(name->get<std::string>(), parent);
  // Listed before any later key can fail, so that Build can destroy a half-built object. Only
  // objects without a parent are listed.
  if (!parent) (isTemplate ? ctx.templates : ctx.roots).push_back(&object);
  // From here down the subtree carries this root, which later confines the paths in its components
  // to the template.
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
      float degrees = 0.0f;
      if (!value.is_number()) ctx.Fail(&object, Concat("\"rotation\" must be degrees, not ", Show(value)));
      if (!ToFloat(value, degrees)) ctx.Fail(&object, Concat("\"rotation\": ", value.dump(), " is out of range"));
      t.SetLocalRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1)));
    } else if (key == "scale") {
      float uniform = 0.0f;
      if (value.is_number() && !ToFloat(value, uniform))
        ctx.Fail(&object, Concat("\"scale\": ", value.dump(), " is out of range"));
      // A single number scales all three axes: 2 gives (2, 2, 2), while [2, 2] gives (2, 2, 1).
      t.SetLocalScale(value.is_number() ? glm::vec3(uniform) : ReadVector(value, 1.0f, ctx, &object, key));
    } else if (key == "path" && isTemplate && !parent) {
      if (!value.is_string()) ctx.Fail(&object, "\"path\" must be a catalogue path string");
      ctx.catalogue.emplace_back(value.get<std::string>(), &object);
      ctx.templateNames.emplace(value.get<std::string>(), &object);
    } else {
      ctx.Fail(&object, Concat("unknown key ", Quote(key)));
    }
  }
  // emplace keeps an entry that is already there, so when a key repeats, the first template to
  // claim it answers.
  if (isTemplate && !parent) ctx.templateNames.emplace(object.Name(), &object);

  if (auto components = node.find("components"); components != node.end()) {
    if (!components->is_array()) ctx.Fail(&object, "\"components\" must be an array");
    for (size_t i = 0; i < components->size(); ++i) {
      const json& c = (*components)[i];
      if (!c.is_object())
        ctx.Fail(&object, Concat("entry [", i, "] of \"components\" must be a JSON object, not ", Show(c)));
      auto cls = c.find("class");
      if (cls == c.end() || !cls->is_string())
        ctx.Fail(&object, Concat("entry [", i, "] of \"components\" needs a \"class\""));
      const ClassInfo* info = ClassRegistry::Global().Find(cls->get_ref<const std::string&>());
      if (!info) ctx.Fail(&object, Concat("unknown class ", Quote(cls->get_ref<const std::string&>())));
      auto component = info->make();
      if (auto enabled = c.find("enabled"); enabled != c.end()) {
        if (!enabled->is_boolean()) ctx.Fail(&object, Concat(info->name, " \"enabled\" must be true or false"));
        component->SetEnabled(enabled->get<bool>());
      }
      Component& added = object.Attach(std::move(component));
      // c lies in a document that is not changed after parsing, so its address holds until the
      // second pass. treeRoot and the file are stored along with it because ctx.file will have
      // moved on by then.
      ctx.pending.push_back({&added, &c, info, treeRoot, ctx.file});
    }
  }
  if (auto children = node.find("children"); children != node.end()) {
    if (!children->is_array()) ctx.Fail(&object, "\"children\" must be an array");
    BuildEntries(ctx, *children, &t, isTemplate, treeRoot, "\"children\"");
  }
  return object;
}

// { "include": "ui/hud.json" }: builds that file's object, or list of objects, right here.
void Include(Context& ctx, const json& node, Transform* parent, bool isTemplate, SceneObject* treeRoot,
             const std::string& label) {
  namespace fs = std::filesystem;
  const SceneObject* owner = parent ? &parent->Object() : nullptr;
  for (auto& [key, value] : node.items())
    if (key != "include") ctx.Fail(owner, Concat(label, ": an include has no other key than \"include\", not ", Quote(key)));
  const json& value = *node.find("include");
  if (!value.is_string()) ctx.Fail(owner, Concat(label, ": \"include\" must be a file path, not ", Show(value)));
  const std::string& path = value.get_ref<const std::string&>();
  auto fail = [&](std::string_view why) { ctx.Fail(owner, Concat(label, ": include ", Quote(path), ": ", why)); };

  if (path.empty() || path.front() == '/') fail("the path must be relative to the assets directory");
  // Whole parts are compared: "ui/../hud.json" is refused though it would stay inside, while
  // "a..b.json" passes.
  for (const fs::path& part : fs::path(path))
    if (part == "..") fail("the path must stay inside the assets directory");
  if (ctx.includeDepth >= LevelLoader::kMaxIncludeDepth)
    fail(Concat("files include each other more than ", LevelLoader::kMaxIncludeDepth, " deep"));

  // Links are followed: the file itself must still lie inside the assets directory.
  std::string root = ctx.world.GetAssets().Root();
  std::string full = root.empty() ? path : root + "/" + path;
  std::error_code ec;
  // canonical resolves links and fails when the path does not exist, so both sides of the
  // comparison below are real, absolute paths. An empty root stands for the working directory.
  fs::path rootReal = fs::canonical(root.empty() ? "." : root, ec);
  if (ec) fail(Concat("the assets directory ", Quote(root), " cannot be found: ", ec.message()));
  fs::path real = fs::canonical(full, ec);
  if (ec) fail(Concat("cannot open ", full, ": ", ec.message()));
  auto [inRoot, inReal] = std::mismatch(rootReal.begin(), rootReal.end(), real.begin(), real.end());
  if (inRoot != rootReal.end()) fail("the path must stay inside the assets directory (a link leads out)");
  // including holds only the files that are open around this point, so the same file may be
  // included twice side by side. If a.json includes b.json, an include of a.json in b.json reports
  // "a.json -> b.json -> a.json".
  for (size_t i = 0; i < ctx.including.size(); ++i) {
    if (ctx.including[i] != real) continue;
    std::string chain;
    for (size_t j = i; j < ctx.including.size(); ++j)
      chain += Concat(ctx.including[j].lexically_relative(rootReal).string(), " -> ");
    fail(Concat("files include each other in a cycle (", chain, real.lexically_relative(rootReal).string(), ")"));
  }

  // Each include is read and built again, so the text is counted each time: a file that
  // includes another a thousand times cannot make the level grow without bound.
  std::string text, error;
  if (!ReadInputFile(full, "included file", LevelLoader::kMaxFileBytes, text, error)) fail(error);
  ctx.bytes += text.size();
  if (ctx.bytes > LevelLoader::kMaxFileBytes)
    fail(Concat("the level and its includes are larger than ", LevelLoader::kMaxFileBytes >> 20, " MB together"));

  // Restored after the nested build, so that errors and pending components that follow name the
  // outer file again. A throw skips the restore, so the handlers in Build still name the inner
  // file.
  const std::string* outer = ctx.file;
  ctx.file = &ctx.files.emplace_back(full);
  ctx.including.push_back(real);
  ++ctx.includeDepth;
  // The document is kept in ctx because pending components point into it after this function
  // returns; doc stays valid while nested includes append more.
  const json& doc = ctx.documents.emplace_back(Parse(ctx, text));
  // A list's entries join the same parent as siblings, in the include's place; an empty list adds
  // nothing.
  if (doc.is_array())
    BuildEntries(ctx, doc, parent, isTemplate, treeRoot, "the file");
  else if (doc.is_object())
    BuildEntry(ctx, doc, parent, isTemplate, treeRoot, "the file's object");
  else
    ctx.Fail(nullptr, Concat("an included file holds one object or a list of objects, not ", Show(doc)));
  --ctx.includeDepth;
  ctx.including.pop_back();
  ctx.file = outer;
}

void BuildEntry(Context& ctx, const json& node, Transform* parent, bool isTemplate, SceneObject* treeRoot,
                const std::string& label) {
  if (!node.is_object())
    ctx.Fail(parent ? &parent->Object() : nullptr, Concat(label, " must be a JSON object, not ", Show(node)));
  // Tested first, so an entry with both "include" and "name" is taken as an include and refused
  // for its other key.
  if (node.contains("include"))
    Include(ctx, node, parent, isTemplate, treeRoot, label);
  else
    BuildObject(ctx, node, parent, isTemplate, treeRoot, label);
}

}  // namespace

// Reads a regular file of at most maxBytes into text. On failure error holds "path: reason", and
// text may hold what was read before the fault. what is the noun used in the message.
bool ReadInputFile(const std::string& path, std::string_view what, size_t maxBytes, std::string& text,
                   std::string& error) {
  auto fail = [&](std::string_view why) {
    error = Concat(path, ": ", why);
    return false;
  };
  // O_NONBLOCK keeps the open of a named pipe without a writer from waiting, so that the type
  // check below is reached; O_NOCTTY keeps a terminal device from becoming the controlling
  // terminal, and O_CLOEXEC closes the descriptor in programs started by exec.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return fail(Concat("cannot open the ", what, ": ", std::strerror(errno)));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asked of the open descriptor, not of the path, so the file that is judged is the one that is
  // read.
  if (::fstat(fd, &st) != 0) return fail(Concat("cannot open the ", what, ": ", std::strerror(errno)));
  if (S_ISDIR(st.st_mode)) return fail(Concat("the ", what, " is a directory"));
  if (!S_ISREG(st.st_mode)) return fail(Concat("the ", what, " is not a regular file"));
  auto tooLarge = [&] { return fail(Concat("the ", what, " is larger than ", maxBytes >> 20, " MB")); };
  if (static_cast<uint64_t>(st.st_size) > maxBytes) return tooLarge();
  text.clear();
  text.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  // Reads until the end of the file, not up to st_size, which may be out of date by now. A read
  // interrupted by a signal is repeated. Exactly maxBytes is still accepted.
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(Concat("cannot read the ", what, ": ", std::strerror(errno)));
    if (n == 0) return true;
    if (text.size() + static_cast<size_t>(n) > maxBytes) return tooLarge();  // it grew while read
    text.append(chunk, static_cast<size_t>(n));
  }
}

LoadResult LevelLoader::LoadFile(World& world, const std::string& path) {
  std::string text, error;
  if (!ReadInputFile(path, "level file", kMaxFileBytes, text, error)) {
    // Logged here because Build, which logs a load's other failures, is not reached. The last
    // field tells a file that could not be read from one whose content is at fault.
    Log::Error(error);
    return {false, error, {}, /*unreadable=*/true};
  }
  LoadResult result = LoadText(world, text, path);
  if (result) world.SetLevelFile(path);
  return result;
}

LoadResult LevelLoader::LoadText(World& world, std::string_view text, std::string_view fileName) {
  return Build(world, text, fileName, /*activate=*/true);
}

std::string LevelLoader::Check(const std::string& assetRoot, const std::string& path, const Usable& usable) {
  std::string text, error;
  if (!ReadInputFile(path, "level file", kMaxFileBytes, text, error)) return error;
  World scratch;
  // Set before building, since includes and asset fields are looked up through the scratch world's
  // assets.
  scratch.GetAssets().SetRoot(assetRoot);
  LoadResult result = Build(scratch, text, path, /*activate=*/false, usable);
  return result ? std::string() : result.error;
}

LoadResult LevelLoader::Build(World& world, std::string_view text, std::string_view fileName, bool activate,
                              const Usable& usable) {
  Context ctx(world, fileName);
  ctx.bytes = text.size();
  std::error_code ec;
  // weakly_canonical also takes a name with no file behind it. If it fails, the level is only left
  // out of the cycle test.
  if (std::filesystem::path self = std::filesystem::weakly_canonical(std::string(fileName), ec); !ec)
    ctx.including.push_back(self);  // a file that includes the level is a cycle too
  // Creation hooks are held back from here until EndBuild, which is called by takeBack or at the
  // end of a load that is kept.
  world.BeginBuild();
  // Everything built goes again, unseen: a failed load, or a check.
  auto takeBack = [&] {
    // Destroyed before EndBuild, so that no root of a level taken back is left for the creation
    // hooks.
    for (SceneObject* o : ctx.roots) world.DestroyNow(*o);
    for (SceneObject* o : ctx.templates) world.DestroyNow(*o);
    world.EndBuild();
  };
  // Two levels are needed because a throw from a handler leaves its own try: the inner handlers
  // call Fail, and the outer one catches that LoadError together with those from the checks.
  try {
    try {
      if (text.size() > kMaxFileBytes) ctx.Fail(nullptr, Concat("the level is larger than ", kMaxFileBytes >> 20, " MB"));
      // doc has to outlive the pending loop below, whose nodes point into it, so both are in this
      // one block.
      json doc = Parse(ctx, text);
      if (!doc.is_object()) ctx.Fail(nullptr, "the level must be a JSON object with \"objects\" and \"templates\"");
      for (auto& [key, value] : doc.items())
        if (key != "objects" && key != "templates") ctx.Fail(nullptr, Concat("unknown key ", Quote(key), " at the top"));
      for (const char* section : {"templates", "objects"}) {
        auto list = doc.find(section);
        // Either section may be absent; {} loads as a level without objects.
        if (list == doc.end()) continue;
        if (!list->is_array()) ctx.Fail(nullptr, Concat("\"", section, "\" must be an array"));
        BuildEntries(ctx, *list, nullptr, std::string_view(section) == "templates", nullptr,
                     Concat("\"", section, "\""));
      }
      // Fields last: every object the handles may name exists by now.
      for (const Pending& p : ctx.pending) {
        // Set back to the file the component was written in, or a bad field of an included object
        // would be blamed on the level.
        ctx.file = p.file;
        JsonFields fields(ctx, p);
        p.component->Authored(fields);
        // Reports the first key that Authored did not ask for.
        fields.Finish();
      }
    } catch (const json::exception& e) {
      // The checks above keep every access in type; this is the net under them.
      ctx.Fail(nullptr, e.what());
    } catch (const std::exception& e) {
      // json::exception derives from std::exception, so its handler has to stand first. This one
      // turns other standard exceptions, such as one thrown by a component's Authored, into a
      // failed load.
      ctx.Fail(nullptr, Concat("cannot be loaded: ", e.what()));
    }
  } catch (const LoadError& e) {
    takeBack();
    // A check hands its message back without logging it; a load does both.
    if (activate) Log::Error(e.message);
    return {false, e.message, {}};
  }
  if (!activate) {
    // A check only: no creation hook has run, none will.
    std::string unusable = usable ? usable(ctx.roots) : std::string();
    // usable has to look at the objects before they are destroyed; an empty answer, or no usable
    // at all, means accepted.
    takeBack();
    if (!unusable.empty()) return {false, Concat(fileName, ": ", unusable), {}};
    return {true, {}, {}};
  }
  // Only a load that succeeded reaches the catalogue, so a failed one leaves no path to a
  // destroyed template.
  for (auto& [path, root] : ctx.catalogue) world.GetAssets().AddTemplate(path, *root);
  // Only now, with every field set, do the creation hooks run, in the order of the file.
  std::vector<ObjectId> ids;
  // Ids, not pointers: a creation hook may destroy a root, and its pointer would then dangle. A
  // root that no longer resolves is left out of the result.
  for (SceneObject* o : ctx.roots) ids.push_back(o->Id());
  world.EndBuild();
  LoadResult result{true, {}, {}};
  for (ObjectId id : ids)
    if (SceneObject* o = ObjectRegistry::Resolve(id)) result.roots.push_back(o);
  return result;
}

}  // namespace lh
