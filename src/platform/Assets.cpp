#include "platform/Assets.h"

#include <sndfile.h>

#include <vector>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Storage.h"

namespace lh {
namespace {

constexpr size_t kMaxSoundBytes = size_t{256} << 20;  // the longest music, many times over

// Only the last dot counts, and a dot in front is part of the name: "ui/a.b.png" gives "a.b",
// ".hidden" stays ".hidden".
std::string StemOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = file.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

SoundRef SoundClip::Make(std::string name, float lengthSeconds) {
  return std::make_shared<const SoundClip>("", std::move(name), lengthSeconds);
}

void Assets::SetRoot(std::string directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  root_ = std::move(directory);
}

// With root "assets", "img/a.png" becomes "assets/img/a.png", while a path starting with a slash
// bypasses the root.
std::string Assets::FullPath(const std::string& path) const {
  if (!path.empty() && path.front() == '/') return path;
  return root_.empty() ? path : root_ + "/" + path;
}

SpriteRef Assets::LoadSprite(const std::string& path, std::string* error) {
  if (auto it = sprites_.find(path); it != sprites_.end()) return it->second;
  if (!Storage::Exists(FullPath(path))) {
    if (error) *error = Concat("sprite file ", FullPath(path), " not found");
    return nullptr;
  }
  // Only the file's existence has been checked here; its contents are not opened, so a picture
  // that cannot be decoded still gets an entry.
  auto sprite = std::make_shared<const Sprite>(path, StemOf(path));
  sprites_.emplace(path, sprite);
  return sprite;
}

SoundRef Assets::LoadSound(const std::string& path, std::string* error) {
  if (auto it = sounds_.find(path); it != sounds_.end()) return it->second;
  std::string full = FullPath(path);
  // Opened here and handed over: libsndfile would open the path itself, and block on a FIFO.
  OpenedFile opened = Storage::OpenForReading(full, kMaxSoundBytes);
  if (opened.status == ReadStatus::Missing) {
    if (error) *error = Concat("sound file ", full, " cannot be read: ", opened.error);
    return nullptr;
  }
  if (!opened) {
    // The level names the file rightly but the disk holds something else there: the level
    // loads, and this sound is silent.
    Log::Error(Concat("Sound file ", full, " cannot be read (", opened.error, "): it plays silent"));
    auto silent = std::make_shared<const SoundClip>("", StemOf(path), 0.0f);
    sounds_.emplace(path, silent);
    return silent;
  }
  SF_INFO info{};
  SNDFILE* file = sf_open_fd(opened.Fd(), SFM_READ, &info, /*close_desc=*/SF_FALSE);
  if (!file) {
    if (error) *error = Concat("sound file ", full, " cannot be read: ", sf_strerror(nullptr));
    return nullptr;
  }
  sf_count_t frames = info.frames;
  if (frames == SF_COUNT_MAX && info.channels > 0) {
    // A file cut short (an OGG that lost its last page) does not know its length, and the
    // clip would last for ever: what can be read is its length.
    constexpr sf_count_t kBlock = 4096;
    std::vector<float> block(static_cast<size_t>(kBlock * info.channels));
    frames = 0;
    for (sf_count_t got; (got = sf_readf_float(file, block.data(), kBlock)) > 0;) frames += got;
    if (info.samplerate > 0)
      Log::Error(Concat("Sound file ", full, " is damaged (its length is missing; cut short?): the ",
                        static_cast<double>(frames) / info.samplerate, " s that can be read play"));
  }
  sf_close(file);
  if (info.samplerate <= 0 || frames < 0) {
    if (error) *error = Concat("sound file ", full, " has no samples");
    return nullptr;
  }
  float length = static_cast<float>(static_cast<double>(frames) / info.samplerate);
  auto clip = std::make_shared<const SoundClip>(path, StemOf(path), length);
  sounds_.emplace(path, clip);
  return clip;
}

void Assets::AddTemplate(std::string path, SceneObject& root) { templates_[std::move(path)] = Template(&root); }

Template Assets::LoadTemplate(std::string_view path) const {
  auto it = templates_.find(path);
  // The second test catches an entry whose object was destroyed after it was registered.
  if (it == templates_.end() || !it->second) {
    Log::Error(Concat("No template at \"", path, "\" in the asset catalogue"));
    return {};
  }
  return it->second;
}

}  // namespace lh
