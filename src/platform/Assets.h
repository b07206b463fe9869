// The asset catalogue: sprites and sound clips by file path (relative to the assets
// directory), and templates by catalogue path such as "UI/GameAssets/GameObject".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Fields.h"
#include "platform/Ref.h"

namespace lh {

class SceneObject;

// A picture. The backend rasterises it (SVG at the size drawn, or PNG); the engine keeps the path.
class Sprite {
 public:
  Sprite(std::string path, std::string name) : path_(std::move(path)), name_(std::move(name)) {}
  const std::string& Path() const { return path_; }  // as written in the level, relative to the assets
  const std::string& Name() const { return name_; }  // the file name without its extension

 private:
  std::string path_, name_;
};

// A sound. The engine knows its length; the backend decodes the samples to play it.
class SoundClip {
 public:
  SoundClip(std::string path, std::string name, float lengthSeconds)
      : path_(std::move(path)), name_(std::move(name)), length_(lengthSeconds) {}
  // A clip with no file behind it (tests, generated sounds).
  static SoundRef Make(std::string name, float lengthSeconds);

  const std::string& Path() const { return path_; }
  const std::string& Name() const { return name_; }
  float Length() const { return length_; }

 private:
  std::string path_, name_;
  float length_;
};

// A stored object tree to clone (a spawn template). Empty when unset or destroyed.
class Template {
 public:
  Template() = default;
  explicit Template(SceneObject* root) : root_(root) {}
  SceneObject* Get() const { return root_.Get(); }
  explicit operator bool() const { return static_cast<bool>(root_); }
  friend bool operator==(const Template& a, const Template& b) { return a.root_ == b.root_; }

 private:
  Ref<SceneObject> root_;
};

class Assets {
 public:
  // The directory that asset paths are relative to.
  void SetRoot(std::string directory);
  const std::string& Root() const { return root_; }
  std::string FullPath(const std::string& path) const;

  // Loaded once and shared; nullptr with `error` set when the file is missing or unreadable.
  SpriteRef LoadSprite(const std::string& path, std::string* error = nullptr);
  SoundRef LoadSound(const std::string& path, std::string* error = nullptr);

  // Every sound loaded so far (the backend decodes them up front).
  template <class Fn>
  void ForEachSound(Fn&& fn) const {
    for (auto& [path, clip] : sounds_) fn(clip);
  }

  void AddTemplate(std::string path, SceneObject& root);
  // The template at a catalogue path; empty (and an error logged) when there is none.
  Template LoadTemplate(std::string_view path) const;

 private:
  std::string root_ = "assets";
  std::map<std::string, SpriteRef, std::less<>> sprites_;
  std::map<std::string, SoundRef, std::less<>> sounds_;
  std::map<std::string, Template, std::less<>> templates_;
};

}  // namespace lh
