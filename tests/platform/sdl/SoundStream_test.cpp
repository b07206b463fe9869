// Reading sound piece by piece, as the music streams: the game's own OGG read in pieces of
// any size is the same as read whole, loops without a gap or a repeat, starts anywhere, and
// a damaged file says why.
#include "platform/sdl/SoundStream.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using lh::sdl::SoundStream;

const std::string kMusic = std::string(LH_SOURCE_DIR) + "/assets/sounds/menu_music.ogg";

// Reads `frames` frames (or to the end) in pieces of `piece` frames.
std::vector<float> ReadPieces(SoundStream& stream, size_t piece, bool loop, size_t frames = SIZE_MAX) {
  const size_t channels = static_cast<size_t>(stream.Channels());
  std::vector<float> all, buffer(piece * channels);
  while (all.size() / channels < frames) {
    size_t want = std::min(piece, frames - all.size() / channels);
    size_t got = stream.Read(buffer.data(), want, loop);
    all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got * channels));
    if (got < want) break;
  }
  return all;
}

void Open(SoundStream& stream, const std::string& path) {
  std::string why;
  EXPECT_TRUE(stream.Open(path, why)) << path << ": " << why;
}

class SdlSoundStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SoundStream stream;
    std::string why;
    ASSERT_TRUE(stream.Open(kMusic, why)) << why;
    ASSERT_GT(stream.Frames(), 0);
    whole = ReadPieces(stream, size_t{1} << 22, false);
    channels = static_cast<size_t>(stream.Channels());
    frames = whole.size() / channels;
    ASSERT_EQ(static_cast<long long>(frames), stream.Frames()) << "the whole file, as long as it says";
    ASSERT_TRUE(stream.Error().empty()) << stream.Error();
  }

  std::vector<float> whole;  // the music read in one go
  size_t channels = 0, frames = 0;
};

TEST_F(SdlSoundStreamTest, PiecesOfAnySizeGiveTheSameSamplesAsTheWholeFile) {
  for (size_t piece : {size_t{333}, size_t{5512}, size_t{65536}}) {
    SCOPED_TRACE(piece);
    SoundStream stream;
    std::string why;
    ASSERT_TRUE(stream.Open(kMusic, why));
    EXPECT_TRUE(ReadPieces(stream, piece, false) == whole);
    EXPECT_TRUE(stream.Error().empty());
  }
}

// Two and a half times round in pieces that never end on the loop point: every sample of the
// file, in order, then again from the first, with nothing left out or played twice.
TEST_F(SdlSoundStreamTest, ALoopGoesOnFromTheStartWithoutAGapOrARepeat) {
  SoundStream stream;
  std::string why;
  ASSERT_TRUE(stream.Open(kMusic, why));
  std::vector<float> looped = ReadPieces(stream, 5513, true, frames * 5 / 2);
  ASSERT_EQ(looped.size(), frames * 5 / 2 * channels);
  for (size_t round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    size_t from = round * frames * channels;
    size_t count = std::min(whole.size(), looped.size() - from);
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(count),
                           looped.begin() + static_cast<std::ptrdiff_t>(from)));
  }
}

TEST_F(SdlSoundStreamTest, SeekingStartsAtThatFrameAndTakesItRoundTheLength) {
  const auto end = static_cast<long long>(frames);
  // Near the end too, where the file's own seeking falls short.
  for (long long at : {0LL, 12345LL, end - 3360, end - 10, end + 777}) {
    SCOPED_TRACE(at);
    SoundStream stream;
    std::string why;
    ASSERT_TRUE(stream.Open(kMusic, why));
    ASSERT_TRUE(stream.Seek(at));
    size_t start = static_cast<size_t>(at) % frames;
    std::vector<float> got = ReadPieces(stream, 4096, /*loop=*/true, 20000);
    ASSERT_EQ(got.size(), 20000 * channels);
    for (size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(got[i], whole[(start * channels + i) % whole.size()]) << "sample " << i;
  }
}

class SdlSoundStreamFiles : public ::testing::Test {
 protected:
  lhtest::ScratchDir dir{"stream"};
};

TEST_F(SdlSoundStreamFiles, UnreadableFilesSayWhy) {
  std::ifstream music(kMusic, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(music)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 4000u);
  std::ofstream(dir / "garbage.ogg") << "OggS? not really";
  std::ofstream(dir / "header_only.ogg", std::ios::binary) << bytes.substr(0, 3000);
  for (const char* file : {"missing.ogg", "garbage.ogg", "header_only.ogg"}) {
    SCOPED_TRACE(file);
    SoundStream stream;
    std::string why;
    EXPECT_FALSE(stream.Open((dir / file).string(), why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(stream.IsOpen());
    float sample = 0.0f;
    EXPECT_EQ(stream.Read(&sample, 1, true), 0u);
  }
}

// An OGG cut short has no last page, so no length: it is read to where it stops, and a loop
// goes on from the start there (never spinning on an end that gives nothing).
TEST_F(SdlSoundStreamFiles, AFileCutShortPlaysToWhereItStops) {
  std::ifstream music(kMusic, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(music)), std::istreambuf_iterator<char>());
  std::ofstream(dir / "cut.ogg", std::ios::binary) << bytes.substr(0, bytes.size() * 2 / 5);
  SoundStream stream;
  Open(stream, (dir / "cut.ogg").string());
  EXPECT_EQ(stream.Frames(), 0) << "the length is not known";
  std::vector<float> once = ReadPieces(stream, 4096, false);
  ASSERT_GT(once.size(), 0u);
  ASSERT_TRUE(stream.Seek(0));
  std::vector<float> twice = ReadPieces(stream, 4096, true, once.size() * 2);
  ASSERT_EQ(twice.size(), once.size() * 2);
  EXPECT_TRUE(std::equal(once.begin(), once.end(), twice.begin() + static_cast<std::ptrdiff_t>(once.size())));
}

// Damage in the middle of an OGG ends it there without an error: the stream says where, and
// a loop goes on from the start at that point.
TEST_F(SdlSoundStreamFiles, AFileDamagedInTheMiddleEndsThereAndSaysSo) {
  std::ifstream music(kMusic, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(music)), std::istreambuf_iterator<char>());
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2),
            bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2 + 3000), '\0');
  std::ofstream(dir / "damaged.ogg", std::ios::binary) << bytes;
  SoundStream stream;
  Open(stream, (dir / "damaged.ogg").string());
  std::vector<float> once = ReadPieces(stream, 4096, false);
  const auto readable = static_cast<long long>(once.size() / static_cast<size_t>(stream.Channels()));
  EXPECT_LT(readable, stream.Frames());
  EXPECT_EQ(stream.EndedEarly(), readable);
  SoundStream undamaged;
  Open(undamaged, kMusic);
  ReadPieces(undamaged, 4096, true, static_cast<size_t>(undamaged.Frames()) * 2);
  EXPECT_EQ(undamaged.EndedEarly(), -1) << "a whole file, looped";
}

TEST_F(SdlSoundStreamFiles, SurroundIsMixedDownToOneChannelAndEmptyFilesEndAtOnce) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 3;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open((dir / "three.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  const float frames[] = {0.3f, 0.6f, 0.9f, -0.3f, 0.0f, 0.0f};
  ASSERT_EQ(sf_writef_float(file, frames, 2), 2);
  sf_close(file);
  info.channels = 1;
  file = sf_open((dir / "empty.wav").c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_close(file);

  SoundStream three;
  Open(three, (dir / "three.wav").string());
  EXPECT_EQ(three.Channels(), 1);
  std::vector<float> mixed = ReadPieces(three, 16, false);
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_FLOAT_EQ(mixed[0], 0.6f);
  EXPECT_FLOAT_EQ(mixed[1], -0.1f);

  SoundStream empty;
  Open(empty, (dir / "empty.wav").string());
  float sample = 1.0f;
  EXPECT_EQ(empty.Read(&sample, 1, /*loop=*/true), 0u);
  EXPECT_TRUE(empty.Error().empty());
}

}  // namespace
