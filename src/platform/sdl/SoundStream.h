// A sound file read piece by piece, as float frames of one or two channels: what streams
// long music into OpenAL's buffer queue without decoding it all up front. Looping reads on
// from the start at the end, in the same call, so a loop has no gap and no repeat.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Storage.h"

typedef struct sf_private_tag SNDFILE;

namespace lh::sdl {

class SoundStream {
 public:
  SoundStream() = default;
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Opens a file; false with `why` when it cannot be read as sound (or is not a regular file). Files of more than two
  // channels are read mixed down to one.
  bool Open(const std::string& path, std::string& why);
  bool IsOpen() const { return file_ != nullptr; }

  int Channels() const { return channels_; }      // 1 or 2, as read
  int SampleRate() const { return sampleRate_; }  // Hz
  long long Frames() const { return frames_; }    // the file's length in frames (0: not known)

  // Moves to `frame` (taken round the length when it is past the end); false when the file
  // cannot seek.
  bool Seek(long long frame);

  // Reads up to `frames` frames into `out` (frames x Channels() floats). With `loop` the end
  // of the file goes on at its start, so only an error gives fewer; without, fewer means the
  // end. A read that fails sets Error() (and gives what came before the failure).
  size_t Read(float* out, size_t frames, bool loop);
  const std::string& Error() const { return error_; }
  // Where the samples ran out before the length the file gives (damage in the middle of an
  // OGG ends it there, without an error), in frames; -1 while none has.
  long long EndedEarly() const { return endedEarly_; }

 private:
  size_t ReadOnce(float* out, size_t frames);
  void Close();

  OpenedFile opened_;  // the file libsndfile reads, closed after it
  SNDFILE* file_ = nullptr;
  int fileChannels_ = 0, channels_ = 0, sampleRate_ = 0;
  long long frames_ = 0;
  long long position_ = 0;  // frames from the start of the file
  long long endedEarly_ = -1;
  std::vector<float> mixdown_;  // the file's own frames, for files of more than two channels
  std::string error_;
};

}  // namespace lh::sdl
