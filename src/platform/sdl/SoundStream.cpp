#include "platform/sdl/SoundStream.h"

#include <sndfile.h>

#include <algorithm>

namespace lh::sdl {
namespace {

constexpr size_t kMaxBytes = size_t{256} << 20;  // the longest music, many times over

}  // namespace

SoundStream::~SoundStream() { Close(); }

void SoundStream::Close() {
  if (file_) sf_close(file_);
  file_ = nullptr;
  opened_.Close();
}

bool SoundStream::Open(const std::string& path, std::string& why) {
  Close();
  error_.clear();
  position_ = 0;
  endedEarly_ = -1;
  // Opened here and handed over: libsndfile would open the path itself, and block on a FIFO.
  opened_ = Storage::OpenForReading(path, kMaxBytes);
  if (!opened_) {
    why = opened_.error;
    return false;
  }
  SF_INFO info{};
  file_ = sf_open_fd(opened_.Fd(), SFM_READ, &info, /*close_desc=*/SF_FALSE);
  if (!file_) {
    why = sf_strerror(nullptr);
    Close();
    return false;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    why = "no channels or no sample rate";
    Close();
    return false;
  }
  fileChannels_ = info.channels;
  channels_ = info.channels > 2 ? 1 : info.channels;
  sampleRate_ = info.samplerate;
  // A file cut short (an OGG without its last page) gives the largest count: not known.
  frames_ = info.frames > 0 && info.frames != SF_COUNT_MAX ? static_cast<long long>(info.frames) : 0;
  return true;
}

bool SoundStream::Seek(long long frame) {
  if (!file_) return false;
  if (frame < 0) frame = 0;
  if (frames_ > 0) frame %= frames_;
  // libsndfile cannot seek into the last pages of an OGG (it lands elsewhere or fails): go
  // a second before the frame, where it lands exactly, and read on to the frame.
  const long long before = std::max(0LL, frame - sampleRate_);
  if (sf_seek(file_, static_cast<sf_count_t>(before), SEEK_SET) < 0) return false;
  position_ = before;
  std::vector<float> skipped(4096 * static_cast<size_t>(channels_));
  for (long long left = frame - before; left > 0;) {
    size_t got = ReadOnce(skipped.data(), static_cast<size_t>(std::min<long long>(left, 4096)));
    if (got == 0) return false;
    left -= static_cast<long long>(got);
    position_ += static_cast<long long>(got);
  }
  return true;
}

size_t SoundStream::ReadOnce(float* out, size_t frames) {
  if (fileChannels_ <= 2) {
    sf_count_t got = sf_readf_float(file_, out, static_cast<sf_count_t>(frames));
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
  // Surround files still play: every frame's channels are averaged into one.
  mixdown_.resize(frames * static_cast<size_t>(fileChannels_));
  sf_count_t got = sf_readf_float(file_, mixdown_.data(), static_cast<sf_count_t>(frames));
  size_t n = got > 0 ? static_cast<size_t>(got) : 0;
  for (size_t f = 0; f < n; ++f) {
    float sum = 0.0f;
    for (int c = 0; c < fileChannels_; ++c) sum += mixdown_[f * fileChannels_ + c];
    out[f] = sum / static_cast<float>(fileChannels_);
  }
  return n;
}

size_t SoundStream::Read(float* out, size_t frames, bool loop) {
  if (!file_ || !error_.empty()) return 0;
  size_t done = 0;
  bool rewound = false;  // a file that gives nothing right after a rewind would loop forever
  while (done < frames) {
    size_t got = ReadOnce(out + done * static_cast<size_t>(channels_), frames - done);
    done += got;
    position_ += static_cast<long long>(got);
    if (int error = sf_error(file_); error != SF_ERR_NO_ERROR) {
      error_ = sf_error_number(error);
      break;
    }
    if (got > 0) rewound = false;
    if (done == frames) break;
    // The end came early (by more than the few samples an encoder may be off by).
    if (frames_ > 0 && position_ + sampleRate_ / 100 < frames_ && endedEarly_ < 0) endedEarly_ = position_;
    if (!loop) break;
    if (rewound) break;  // an empty file
    if (sf_seek(file_, 0, SEEK_SET) < 0) {
      error_ = "cannot go back to the start to loop";
      break;
    }
    rewound = true;
    position_ = 0;
  }
  return done;
}

}  // namespace lh::sdl
