// The save file's codec: the exact bytes we write, round trips, files laid out by other writers,
// and damaged files.
#include "persistence/NrbfCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Little-endian bytes put together by hand, so the reader is not only checked against our writer.
struct Builder {
  // The appending calls return the builder itself, so a chain can end in .bytes. That copies the
  // vector out of a temporary Builder, which is gone at the end of the statement, so store the
  // result by value and don't bind a reference to it.
  Bytes bytes;

  Builder& U8(uint8_t value) {
    bytes.push_back(value);
    return *this;
  }
  Builder& I32(int32_t value) {
    // Lowest byte first, whatever the byte order of the host. Going through uint32_t, -2 becomes
    // 0xFFFFFFFE and is written as FE FF FF FF.
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    }
    return *this;
  }
  // Writes the float's bit pattern, not its rounded value: 3.0f is 0x40400000 and comes out as 00
  // 00 40 40.
  Builder& F32(float value) { return I32(std::bit_cast<int32_t>(value)); }
  // One length byte: every string built here is shorter than 128.
  Builder& Str(std::string_view text) {
    // From 128 on, the high bit of this byte would tell a reader that another length byte follows,
    // and the text would be read from the wrong place.
    bytes.push_back(static_cast<uint8_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  // Appends bytes that are already encoded, such as a whole record. They must not be this
  // builder's own bytes, because a vector cannot insert a range of itself.
  Builder& Raw(const Bytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  // Writes the values only, without a count. A caller building an array record has to write the
  // length and the element type first.
  template <class Range>
  Builder& I32s(const Range& values) {
    for (int32_t value : values) I32(value);
    return *this;
  }
};

// Distinct values in every field, so a value read into the wrong field shows.
const PlayerData kKnown = {
    .level = 7,
    .money = 1234,
    .extraMoneyMultiplier = -2,
    .InvincibilityTime = 3.0f,
    .highScore = 0x01020304,
    .maxHitPoints = 100,
    .superJumpCooldown = 1.3f,
    .templatesBought = {-1, 1, -1, 3, -1, -1, 6, -1, -1, 9},
    .templateEquipped = 3,
    .volume = 0.5f,
    .sounds = true,
    .fancyGraphics = false,
};

// Where the class record starts in our own files.
const size_t kClassAt = 23 + kGameLibraryName.size();

// Checks the file in two parts: the head up to the end of the library name as one block, then the
// class record and what follows it row by row, with offsets counted from kClassAt.
TEST(PersistenceNrbfEncode, WritesTheSaveLayoutByteForByte) {
  const Bytes file = EncodePlayerData(kKnown);
  const size_t n = kGameLibraryName.size();
  // A name of 62 bytes has a one-byte length, which the 23 in kClassAt counts on. A name of 128
  // bytes or more would move everything after it by at least one further byte.
  ASSERT_EQ(n, 62u);
  // 23 bytes up to and including the name's length, 62 of name, then 295 from the class record to
  // the message end: 380 in all.
  ASSERT_EQ(file.size(), 23 + n + 295);

  // The last byte is the name's length, at byte 22. The damage cases further down change the root
  // id at byte 1, the format version at byte 9 and the library record's type at byte 17.
  Bytes head = {0x00,
                1,
                0,
                0,
                0,
                0xFF,
                0xFF,
                0xFF,
                0xFF,
                1,
                0,
                0,
                0,
                0,
                0,
                0,
                0,
                0x0C,
                2,
                0,
                0,
                0,
                static_cast<uint8_t>(n)};
  head.insert(head.end(), kGameLibraryName.begin(), kGameLibraryName.end());
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 23 + n), head);

  // The order matters: the two type lists and the values are matched to the names by position.
  // templatesBought is number 7 counting from 0, so its entry in the binary types is at 173 + 7 =
  // 180.
  const Bytes names = Builder()
                          .Str("level")
                          .Str("money")
                          .Str("extraMoneyMultiplier")
                          .Str("InvincibilityTime")
                          .Str("highScore")
                          .Str("maxHitPoints")
                          .Str("superJumpCooldown")
                          .Str("templatesBought")
                          .Str("templateEquipped")
                          .Str("volume")
                          .Str("sounds")
                          .Str("fancyGraphics")
                          .bytes;
  struct Row {
    size_t offset;  // from the start of the class record
    Bytes bytes;
    const char* what;
  };
  // Offsets are written out so that the loop can check them against the lengths. The names take 12
  // length bytes and 141 letters, so they run from 20 to 173. templatesBought takes only five
  // bytes among the values, a reference to id 3; its entries follow in the array record with that
  // id, at 244.
  const Row rows[] = {
      {0, {5}, "record type"},
      {1, {1, 0, 0, 0}, "object id"},
      {5, Builder().Str("PlayerData").bytes, "class name"},
      {16, {12, 0, 0, 0}, "member count"},
      {20, names, "member names"},
      {173, {0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0}, "binary types"},
      {185, {8, 8, 8, 11, 8, 8, 11, 8, 8, 11, 1, 1}, "primitive types"},
      {197, {2, 0, 0, 0}, "library id"},
      {201, {7, 0, 0, 0}, "level"},
      {205, {0xD2, 0x04, 0, 0}, "money"},
      {209, {0xFE, 0xFF, 0xFF, 0xFF}, "extraMoneyMultiplier"},
      {213, {0, 0, 0x40, 0x40}, "InvincibilityTime 3.0"},
      {217, {4, 3, 2, 1}, "highScore"},
      {221, {100, 0, 0, 0}, "maxHitPoints"},
      {225, {0x66, 0x66, 0xA6, 0x3F}, "superJumpCooldown 1.3"},
      {229, {9, 3, 0, 0, 0}, "templatesBought: reference to object 3"},
      {234, {3, 0, 0, 0}, "templateEquipped"},
      {238, {0, 0, 0, 0x3F}, "volume 0.5"},
      {242, {1, 0}, "sounds, fancyGraphics"},
      {244, {15, 3, 0, 0, 0, 10, 0, 0, 0, 8}, "array record: id 3, 10 Int32"},
      {254, Builder().I32s(kKnown.templatesBought).bytes, "array entries"},
      {294, {11}, "message end"},
  };
  size_t expectedOffset = 0;  // the rows cover the record without gaps
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.offset, expectedOffset);
    // Taken from the row's own offset and length: the member count at 16 is four bytes long, so
    // the names have to start at 20.
    expectedOffset = row.offset + row.bytes.size();
    // Stops the test before an iterator past the end of a short file is formed, which would be
    // undefined behaviour.
    ASSERT_LE(kClassAt + expectedOffset, file.size());
    const auto begin = file.begin() + static_cast<std::ptrdiff_t>(kClassAt + row.offset);
    EXPECT_EQ(Bytes(begin, begin + static_cast<std::ptrdiff_t>(row.bytes.size())), row.bytes);
  }
  // The last row ends at 294 + 1 = 295, and 85 + 295 = 380, so no byte of the file goes unchecked
  // after the rows.
  EXPECT_EQ(kClassAt + expectedOffset, file.size());
}

// The length is split into groups of seven bits, lowest group first, and the high bit of a byte
// says that another follows. For 200 the low seven bits are 72, or 0x48, which becomes 0xC8 with
// the high bit, and the rest is 1. The cases sit at the edges: 127 is the last length in one byte,
// 128 the first in two, 16384 the first in three.
TEST(PersistenceNrbfEncode, LibraryNameLengthTakesSevenBitsPerByte) {
  struct Case {
    size_t length;
    Bytes prefix;
  };
  const Case cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {200, {0xC8, 0x01}},
      {16384, {0x80, 0x80, 0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string name(c.length, 'L');
    const Bytes file = EncodePlayerData(kKnown, name);
    // The length starts at byte 22, after the header and the library record's type and id. For 200
    // the size is 22 + 2 + 200 + 295 = 519.
    ASSERT_EQ(file.size(), 22 + c.prefix.size() + c.length + 295);
    EXPECT_EQ(
        Bytes(file.begin() + 22, file.begin() + 22 + static_cast<std::ptrdiff_t>(c.prefix.size())),
        c.prefix);
    EXPECT_EQ(file[22 + c.prefix.size() + c.length], 5) << "class record right after the name";

    // Reading back has to work with each of these names, the empty one included, so the reader
    // cannot insist on kGameLibraryName.
    const PlayerDataReadResult read = DecodePlayerData(file);
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_EQ(*read.data, kKnown);
  }
}

TEST(PersistenceNrbfRoundTrip, EveryFieldSurvivesWriteAndRead) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Members a case does not name keep the defaults of PlayerData. Infinities, the smallest
  // denormal and -0.0 are here because a codec that went through text or arithmetic could change
  // them. NaN would not work in this table, since it does not compare equal to itself.
  const PlayerData cases[] = {
      {},
      // A fresh game.
      {.extraMoneyMultiplier = 1,
       .InvincibilityTime = 3.0f,
       .maxHitPoints = 100,
       .superJumpCooldown = 1.3f,
       .templatesBought = {-1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       .templateEquipped = -1,
       .volume = 1.0f,
       .sounds = true},
      {.level = kMax,
       .money = kMax,
       .extraMoneyMultiplier = kMax,
       .InvincibilityTime = std::numeric_limits<float>::max(),
       .highScore = kMax,
       .maxHitPoints = kMax,
       .superJumpCooldown = std::numeric_limits<float>::denorm_min(),
       .templatesBought = {kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax},
       .templateEquipped = kMax,
       .volume = kInfinity,
       .sounds = true,
       .fancyGraphics = true},
      {.level = kMin,
       .money = kMin,
       .extraMoneyMultiplier = kMin,
       .InvincibilityTime = -0.0f,
       .highScore = kMin,
       .maxHitPoints = kMin,
       .superJumpCooldown = -kInfinity,
       .templatesBought = {kMin, -1, kMin, -1, kMin, -1, kMin, -1, kMin, -1},
       .templateEquipped = kMin,
       .volume = -std::numeric_limits<float>::max(),
       .sounds = false,
       .fancyGraphics = true},
      {.level = 12,
       .money = -123456,
       .extraMoneyMultiplier = 3,
       .InvincibilityTime = 4.75f,
       .highScore = 987654,
       .maxHitPoints = 250,
       .superJumpCooldown = 0.1f,
       .templatesBought = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       .templateEquipped = 9,
       .volume = 0.333333f,
       .sounds = true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const Bytes file = EncodePlayerData(cases[i]);
    const PlayerDataReadResult read = DecodePlayerData(file);
    ASSERT_TRUE(read.data) << read.error;
    // A result holds either data or an error text. The damage tests check the other half: no data,
    // and a text that is not empty.
    EXPECT_TRUE(read.error.empty());
    EXPECT_EQ(*read.data, cases[i]);
    // Bit for bit, which == cannot tell for -0.0.
    EXPECT_EQ(EncodePlayerData(*read.data), file);
  }
}

// ------------------------------------------------------------------------------------------
// Files laid out by another writer

enum class ArrayPlace { AfterClass, BeforeClass, InsideClass };

// With the defaults, the foreign file differs from ours only in its ids and its library name; each
// field switches on one further difference.
struct Layout {
  const char* what;
  bool reversed = false;
  // AfterClass and BeforeClass make the member's value a reference by id. InsideClass puts the
  // whole array record where that reference would stand.
  ArrayPlace array = ArrayPlace::AfterClass;
  bool extras = false;  // members and records the game does not know
};

// The same record as another writer might lay it out: its own library name and its own ids.
Bytes ForeignStream(const Layout& layout, const PlayerData& r) {
  // Our own files use 1 for the class, 2 for the library and 3 for the array. None of these ids
  // matches, so a reader with ours built in would fail here.
  constexpr int32_t kLibrary = 7, kClass = 4, kArray = 11, kExtraArray = 12;
  // Keeps a member's name, types and encoded value together, so that inserting or reversing
  // members cannot pull the separate lists in the stream out of step.
  struct Member {
    std::string name;
    uint8_t binaryType;
    uint8_t primitiveType;
    Bytes value;
  };
  // Record type, object id, entry count, element type, then the entries: the same shape as the
  // array record in our own files.
  const Bytes array = Builder().U8(15).I32(kArray).I32(10).U8(8).I32s(r.templatesBought).bytes;
  const Bytes arrayValue =
      layout.array == ArrayPlace::InsideClass ? array : Builder().U8(9).I32(kArray).bytes;
  std::vector<Member> members = {
      {"level", 0, 8, Builder().I32(r.level).bytes},
      {"money", 0, 8, Builder().I32(r.money).bytes},
      {"extraMoneyMultiplier", 0, 8, Builder().I32(r.extraMoneyMultiplier).bytes},
      {"InvincibilityTime", 0, 11, Builder().F32(r.InvincibilityTime).bytes},
      {"highScore", 0, 8, Builder().I32(r.highScore).bytes},
      {"maxHitPoints", 0, 8, Builder().I32(r.maxHitPoints).bytes},
      {"superJumpCooldown", 0, 11, Builder().F32(r.superJumpCooldown).bytes},
      {"templatesBought", 7, 8, arrayValue},
      {"templateEquipped", 0, 8, Builder().I32(r.templateEquipped).bytes},
      {"volume", 0, 11, Builder().F32(r.volume).bytes},
      {"sounds", 0, 1, {static_cast<uint8_t>(r.sounds)}},
      {"fancyGraphics", 0, 1, {static_cast<uint8_t>(r.fancyGraphics)}},
  };
  if (layout.extras) {  // as a later version might add them: the reader skips them
    // Placed among the known members on purpose: if the reader skipped anything but eight bytes,
    // InvincibilityTime and what follows it would be read from the wrong place.
    members.insert(members.begin() + 3, {"playTime", 0, 9, Builder().I32(-1).I32(-1).bytes});
    // Position 6 already counts playTime, so this lands between highScore and maxHitPoints. The
    // two halves go in low half first and make the Double 1.0.
    members.insert(members.begin() + 6, {"ratio", 0, 6, Builder().I32(0).I32(0x3FF00000).bytes});
    members.push_back({"initial", 0, 3, {0xC3, 0xA9}});  // a two-byte UTF-8 character
    members.push_back({"price", 0, 5, Builder().Str("1.50").bytes});
    members.push_back({"flags", 0, 2, {0xFF}});
    // Refers to an array written after the class, so the reader meets the id before the record it
    // belongs to.
    members.push_back({"history", 7, 7, Builder().U8(9).I32(kExtraArray).bytes});
    // Null is accepted here because the game does not use the member; for templatesBought it is an
    // error, as the damage cases show.
    members.push_back({"unused", 7, 8, {10}});  // null
  }
  // Has to come after the extras are added and before the first loop writes the names, so that
  // names, types and values all come out in the same new order.
  if (layout.reversed) std::reverse(members.begin(), members.end());

  Builder b;
  b.U8(0).I32(kClass).I32(-1).I32(1).I32(0);
  // No class names library 3. The reader has to remember more than one library id and still find
  // the one the class gives.
  if (layout.extras) b.U8(12).I32(3).Str("Unused.Library");
  b.U8(12).I32(kLibrary).Str(
      "Other.Saves, Version=2.1.0.0, Culture=neutral, PublicKeyToken=0123456789abcdef");
  if (layout.array == ArrayPlace::BeforeClass) b.Raw(array);
  // The count comes from the vector: 12 members, or 19 with the extras.
  b.U8(5).I32(kClass).Str("PlayerData").I32(static_cast<int32_t>(members.size()));
  for (const Member& m : members) b.Str(m.name);
  for (const Member& m : members) b.U8(m.binaryType);
  // One byte for each member is right only because the binary types used here are 0 and 7, which
  // both carry a primitive type. A member of another kind would need different type information at
  // this point.
  for (const Member& m : members) b.U8(m.primitiveType);
  b.I32(kLibrary);
  for (const Member& m : members) b.Raw(m.value);
  // For InsideClass the array has already gone out as the member's value. Writing it again would
  // use its object id twice.
  if (layout.array == ArrayPlace::AfterClass) b.Raw(array);
  // The array "history" refers to: three Int16.
  if (layout.extras) b.U8(15).I32(kExtraArray).I32(3).U8(7).U8(1).U8(0).U8(2).U8(0).U8(3).U8(0);
  b.U8(11);
  return b.bytes;
}

// The truncation test picks entry 4 by its index to get all the differences in one file, so keep
// that entry in its place when adding layouts.
const Layout kForeignLayouts[] = {
    {.what = "another library name and ids, members in reverse", .reversed = true},
    {.what = "array record before the class", .array = ArrayPlace::BeforeClass},
    {.what = "array record inside the class", .array = ArrayPlace::InsideClass},
    {.what = "unknown members and records", .extras = true},
    {.what = "all of it", .reversed = true, .array = ArrayPlace::BeforeClass, .extras = true},
};

// The expected record is the same for each layout. Because kKnown differs from field to field, a
// value matched by position instead of by name would show up in the reversed files.
TEST(PersistenceNrbfDecode, ReadsOtherWritersLayouts) {
  for (const Layout& layout : kForeignLayouts) {
    SCOPED_TRACE(layout.what);
    const PlayerDataReadResult read = DecodePlayerData(ForeignStream(layout, kKnown));
    ASSERT_TRUE(read.data) << read.error;
    EXPECT_EQ(*read.data, kKnown);
  }
}

// ------------------------------------------------------------------------------------------
// Damaged files

TEST(PersistenceNrbfDecode, EveryTruncationIsAnError) {
  // Our own layout and the most varied foreign one, so that cuts also fall inside skipped members,
  // the spare library record and the unknown array.
  const Bytes files[] = {EncodePlayerData(kKnown), ForeignStream(kForeignLayouts[4], kKnown)};
  for (const Bytes& file : files) {
    // Runs from the empty file to one byte short of the whole. The longest cut loses only the
    // message end, and that alone has to be an error although all the fields are there.
    for (size_t length = 0; length < file.size(); ++length) {
      const PlayerDataReadResult read = DecodePlayerData(std::span(file).first(length));
      EXPECT_FALSE(read.data) << "cut to " << length;
      EXPECT_FALSE(read.error.empty()) << "cut to " << length;
    }
  }
}

// Overwrites four bytes in place, so the offsets of everything else stay valid. The caller makes
// sure that at + 4 is within the file.
void Put32(Bytes& bytes, size_t at, int32_t value) {
  const Bytes le = Builder().I32(value).bytes;
  std::copy(le.begin(), le.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// Moves everything from `at` onward back by the length of `more`, which must not be the same
// vector as `bytes`.
void Insert(Bytes& bytes, size_t at, const Bytes& more) {
  bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), more.begin(), more.end());
}

TEST(PersistenceNrbfDecode, DamagedFilesGiveAnError) {
  // Offsets in our own file: the class record starts at byte 85 (C), the file is 380 bytes long.
  constexpr size_t C = 85;
  // The offsets and messages below are literal numbers. If the library name changes its length,
  // this stops the test here instead of letting the changes hit the wrong bytes.
  ASSERT_EQ(kClassAt, C);
  struct Damage {
    const char* what;
    // Edits a fresh, valid file in place. The lambdas can name C without capturing it because it
    // is a constexpr used only for its value.
    std::function<void(Bytes&)> change;
    // The whole message, position included, so changing a text in the reader means changing it
    // here too.
    std::string error;
  };
  // Positions in the messages count from the start of the file: level's binary type is at 85 + 173
  // = 258. "member named twice" writes "level" over "money", which is also five letters long, so
  // the length byte stays right and only the repeated name is wrong; the error gives the position
  // of that length byte, 85 + 26 = 111.
  const Damage cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "save data ends early at byte 0"},
      {"no header first", [](Bytes& b) { b[0] = 12; }, "unexpected record type 12 at byte 0"},
      {"format version 2.0", [](Bytes& b) { Put32(b, 9, 2); }, "unsupported format version 2.0"},
      {"library record replaced", [](Bytes& b) { b[17] = 13; },
       "unexpected record type 13 at byte 17"},
      {"library name longer than the file",
       [](Bytes& b) {
         // Swaps the one-byte length for a five-byte one: four groups of seven set bits and then 7
         // give 2147483647, the largest length allowed. The length itself is accepted, and reading
         // fails where the name would start, at 22 + 5 = 27.
         b.erase(b.begin() + 22);
         Insert(b, 22, {0xFF, 0xFF, 0xFF, 0xFF, 0x07});
       },
       "save data ends early at byte 27"},
      {"string length past 31 bits",
       [](Bytes& b) {
         // One more than 7 in the last byte sets bit 31, so the length itself is refused and the
         // error points at its first byte.
         b.erase(b.begin() + 22);
         Insert(b, 22, {0xFF, 0xFF, 0xFF, 0xFF, 0x08});
       },
       "bad string length at byte 22"},
      {"library id used twice",
       [](Bytes& b) {
         // A complete library record with the one-letter name "x", put in front of the class. Only
         // its id, 2, clashes with the record before it.
         Insert(b, C, {12, 2, 0, 0, 0, 1, 'x'});
       },
       "library id 2 used twice at byte 85"},
      {"class record without member types", [](Bytes& b) { b[C] = 4; },
       "unexpected record type 4 at byte 85"},
      {"another class", [](Bytes& b) { b[C + 6] = 'Q'; }, "class at byte 85 is not PlayerData"},
      {"huge member count", [](Bytes& b) { Put32(b, C + 16, std::numeric_limits<int32_t>::max()); },
       "member count 2147483647 at byte 101 does not fit the save data"},
      {"negative member count", [](Bytes& b) { Put32(b, C + 16, -1); },
       "member count -1 at byte 101 does not fit the save data"},
      {"member renamed", [](Bytes& b) { b[C + 21] = 'L'; }, "member level is missing"},
      {"member named twice", [](Bytes& b) { std::copy_n("level", 5, b.begin() + C + 27); },
       "member name at byte 111 appears twice"},
      {"level held as a string", [](Bytes& b) { b[C + 173] = 1; },
       "unsupported member type 1 at byte 258"},
      {"templatesBought held as one Int32", [](Bytes& b) { b[C + 173 + 7] = 0; },
       "member templatesBought has the wrong type"},
      {"InvincibilityTime held as a Double", [](Bytes& b) { b[C + 185 + 3] = 6; },
       "member InvincibilityTime has the wrong type"},
      {"sounds held as a Byte", [](Bytes& b) { b[C + 185 + 10] = 2; },
       "member sounds has the wrong type"},
      {"primitive type String for a value", [](Bytes& b) { b[C + 185] = 18; },
       "unsupported primitive type 18 at byte 270"},
      {"unknown library", [](Bytes& b) { Put32(b, C + 197, 5); },
       "class names unknown library 5 at byte 282"},
      {"boolean 2", [](Bytes& b) { b[C + 242] = 2; }, "bad boolean value 2 at byte 327"},
      {"templatesBought null", [](Bytes& b) { b[C + 229] = 10; }, "member templatesBought is null"},
      {"templatesBought a string record", [](Bytes& b) { b[C + 229] = 6; },
       "unexpected record type 6 at byte 314"},
      {"reference to a missing array", [](Bytes& b) { Put32(b, C + 230, 4); },
       "member templatesBought refers to missing array 4"},
      {"reference to the class itself", [](Bytes& b) { Put32(b, C + 230, 1); },
       "member templatesBought refers to missing array 1"},
      {"array of objects", [](Bytes& b) { b[C + 244] = 16; },
       "unexpected record type 16 at byte 329"},
      {"array id taken by the class", [](Bytes& b) { Put32(b, C + 245, 1); },
       "object id 1 used twice at byte 329"},
      {"array of 9 entries",
       [](Bytes& b) {
         // Count and contents are changed together: the tenth entry is at 254 + 9 * 4 = 290, and
         // removing its four bytes keeps the message end right after the array. Changing the count
         // alone would leave the reader at the wrong byte for the next record.
         Put32(b, C + 249, 9);
         b.erase(b.begin() + C + 290, b.begin() + C + 294);
       },
       "member templatesBought holds 9 entries, not 10"},
      {"array of 11 entries",
       [](Bytes& b) {
         // Again the contents follow the count: the new entry goes in at 294, just after the tenth
         // and before the message end.
         Put32(b, C + 249, 11);
         Insert(b, C + 294, {0, 0, 0, 0});
       },
       "member templatesBought holds 11 entries, not 10"},
      {"huge array length",
       [](Bytes& b) { Put32(b, C + 249, std::numeric_limits<int32_t>::max()); },
       "save data ends early at byte 339"},
      {"negative array length", [](Bytes& b) { Put32(b, C + 249, -10); },
       "negative array length at byte 329"},
      {"array of Single", [](Bytes& b) { b[C + 253] = 11; },
       "member templatesBought has the wrong type"},
      {"array of String", [](Bytes& b) { b[C + 253] = 18; },
       "unsupported primitive type 18 at byte 338"},
      {"root is the array", [](Bytes& b) { Put32(b, 1, 3); },
       "root object 3 is not the PlayerData"},
      {"second class record",
       [](Bytes& b) { Insert(b, C + 294, Bytes(b.begin() + C, b.begin() + C + 244)); },
       "second class record at byte 379"},
      {"member reference outside a class",
       [](Bytes& b) {
         // The same five bytes are valid as the value of templatesBought. Here they stand between
         // the array and the message end, at 85 + 294 = 379, where a record of its own is
         // expected.
         Insert(b, C + 294, {9, 3, 0, 0, 0});
       },
       "unexpected record type 9 at byte 379"},
      {"message end replaced", [](Bytes& b) { b.back() = 0xFF; },
       "unexpected record type 255 at byte 379"},
      {"bytes after the message end", [](Bytes& b) { b.push_back(0); },
       "unexpected data after the end of the save at byte 380"},
  };
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.what);
    // Encoded anew for each case, so that one change does not carry over into the next.
    Bytes file = EncodePlayerData(kKnown);
    ASSERT_EQ(file.size(), 380u);
    damage.change(file);
    const PlayerDataReadResult read = DecodePlayerData(file);
    // No partly filled record may come back, even where the fault lies after the last field, as
    // with the extra byte at 380.
    EXPECT_FALSE(read.data);
    EXPECT_EQ(read.error, damage.error);
  }
}

}  // namespace
