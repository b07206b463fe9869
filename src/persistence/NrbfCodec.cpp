#include "persistence/NrbfCodec.h"

#include <array>
#include <bit>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

namespace {

// The format's record and type codes; only those a PlayerData stream can hold are named.
enum class RecordType : uint8_t {
  SerializationHeader = 0,
  ClassWithMembersAndTypes = 5,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ArraySinglePrimitive = 15,
};

enum class BinaryType : uint8_t { Primitive = 0, PrimitiveArray = 7 };

enum class PrimitiveType : uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
};

// The ids our own files use. The reader takes whatever ids the file gives.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kTemplatesId = 3;
constexpr std::string_view kClassName = "PlayerData";

using Templates = std::array<int32_t, 10>;
using FieldPtr = std::variant<int32_t PlayerData::*, float PlayerData::*, bool PlayerData::*,
                              Templates PlayerData::*>;

struct Field {
  std::string_view name;
  FieldPtr member;
};

// In the order we write them; a file may list them in any order.
constexpr std::array<Field, 12> kFields = {{
    {"level", &PlayerData::level},
    {"money", &PlayerData::money},
    {"extraMoneyMultiplier", &PlayerData::extraMoneyMultiplier},
    {"InvincibilityTime", &PlayerData::InvincibilityTime},
    {"highScore", &PlayerData::highScore},
    {"maxHitPoints", &PlayerData::maxHitPoints},
    {"superJumpCooldown", &PlayerData::superJumpCooldown},
    {"templatesBought", &PlayerData::templatesBought},
    {"templateEquipped", &PlayerData::templateEquipped},
    {"volume", &PlayerData::volume},
    {"sounds", &PlayerData::sounds},
    {"fancyGraphics", &PlayerData::fancyGraphics},
}};

struct MemberType {
  BinaryType binary;
  PrimitiveType primitive;  // of the value, or of the elements for an array
};

constexpr MemberType TypeOf(int32_t PlayerData::*) {
  return {BinaryType::Primitive, PrimitiveType::Int32};
}
constexpr MemberType TypeOf(float PlayerData::*) {
  return {BinaryType::Primitive, PrimitiveType::Single};
}
constexpr MemberType TypeOf(bool PlayerData::*) {
  return {BinaryType::Primitive, PrimitiveType::Boolean};
}
constexpr MemberType TypeOf(Templates PlayerData::*) {
  return {BinaryType::PrimitiveArray, PrimitiveType::Int32};
}
MemberType TypeOf(const Field& field) {
  return std::visit([](auto member) { return TypeOf(member); }, field.member);
}

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;  // clang 14 does not deduce aggregates by itself

uint32_t LoadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// ------------------------------------------------------------------------------------------
// Writing

class ByteWriter {
 public:
  explicit ByteWriter(size_t capacity) { bytes_.reserve(capacity); }

  void U8(uint8_t value) { bytes_.push_back(value); }
  void Record(RecordType type) { U8(static_cast<uint8_t>(type)); }
  void U32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) U8(static_cast<uint8_t>(value >> shift));
  }
  void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
  void F32(float value) { U32(std::bit_cast<uint32_t>(value)); }
  // The count goes first, 7 bits a byte, low bits first; the high bit says another byte follows.
  void String(std::string_view text) {
    size_t count = text.size();
    for (; count >= 0x80; count >>= 7) U8(static_cast<uint8_t>(count | 0x80));
    U8(static_cast<uint8_t>(count));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }

  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// ------------------------------------------------------------------------------------------
// Reading

std::string At(size_t offset) { return " at byte " + std::to_string(offset); }

// Every read checks the remaining length first; the first failure is kept as the error.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Offset() const { return offset_; }
  size_t Remaining() const { return bytes_.size() - offset_; }
  const std::string& Error() const { return error_; }

  bool Fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }
  bool Need(size_t count) {
    return count <= Remaining() || Fail("save data ends early" + At(offset_));
  }
  bool Skip(size_t count) {
    if (!Need(count)) return false;
    offset_ += count;
    return true;
  }

  bool U8(uint8_t& out) {
    if (!Need(1)) return false;
    out = bytes_[offset_++];
    return true;
  }
  bool U32(uint32_t& out) {
    if (!Need(4)) return false;
    out = LoadU32(bytes_.data() + offset_);
    offset_ += 4;
    return true;
  }
  bool I32(int32_t& out) {
    uint32_t raw = 0;
    if (!U32(raw)) return false;
    out = static_cast<int32_t>(raw);
    return true;
  }
  bool F32(float& out) {
    uint32_t raw = 0;
    if (!U32(raw)) return false;
    out = std::bit_cast<float>(raw);
    return true;
  }
  bool Bool(bool& out) {
    const size_t at = offset_;
    uint8_t raw = 0;
    if (!U8(raw)) return false;
    if (raw > 1) return Fail("bad boolean value " + std::to_string(raw) + At(at));
    out = raw == 1;
    return true;
  }
  // A view into the input: names are only compared, never kept past the read.
  bool String(std::string_view& out) {
    const size_t at = offset_;
    uint32_t count = 0;
    for (int shift = 0;; shift += 7) {
      uint8_t part = 0;
      if (!U8(part)) return false;
      // The fifth byte may only carry the top bits of a non-negative 32-bit count.
      if (shift == 28 && part > 0x07) return Fail("bad string length" + At(at));
      count |= uint32_t{part & 0x7Fu} << shift;
      if ((part & 0x80) == 0) break;
    }
    if (!Need(count)) return false;
    out = std::string_view(reinterpret_cast<const char*>(bytes_.data() + offset_), count);
    offset_ += count;
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
  std::string error_;
};

bool IsPrimitiveType(uint8_t code) { return (code >= 1 && code <= 16) && code != 4; }

// Bytes of one value, or 0 for the two types whose values vary in length (Char, Decimal).
size_t FixedSize(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
      return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
      return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
      return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
      return 8;
    case PrimitiveType::Char:
    case PrimitiveType::Decimal:
      break;
  }
  return 0;
}

// What the reader accepts, beyond the exact layout we write:
// - any library name and any ids, members in any order, and the templatesBought array before,
//   after or inside the class record;
// - extra members the game does not know, if they are primitives or primitive arrays (skipped);
// - extra library and primitive array records, unreferenced ones included.
// What it refuses:
// - a missing member, a member of the wrong type (templatesBought must be 10 Int32), a member
//   named twice, a null templatesBought, a reference to an array that is not in the file;
// - any record type other than the ones above, a second class record, or a class not named
//   PlayerData; a root id other than the class's id; an object id used twice;
// - a boolean other than 0 or 1, and any byte after the message end: every save replaces the whole
//   file, so extra bytes mean it was damaged.
class PlayerDataReader {
 public:
  explicit PlayerDataReader(std::span<const uint8_t> bytes) : bytes_(bytes), in_(bytes) {}

  PlayerDataReadResult Read() {
    if (ReadHeader() && ReadRecords() && Finish()) return {data_, {}};
    return {std::nullopt, in_.Error()};
  }

 private:
  struct Member {
    std::string_view name;
    MemberType type{};
    const Field* field = nullptr;  // null for members the game does not know
  };
  struct ArrayRecord {
    PrimitiveType type;
    int32_t length;
    size_t dataOffset;
  };
  struct Reference {
    const Member* member;
    int32_t id;
  };

  bool Fail(std::string message) { return in_.Fail(std::move(message)); }

  bool ReadHeader() {
    uint8_t type = 0;
    int32_t headerId = 0, major = 0, minor = 0;
    if (!in_.U8(type)) return false;
    if (static_cast<RecordType>(type) != RecordType::SerializationHeader) {
      return Fail("unexpected record type " + std::to_string(type) + At(0));
    }
    if (!in_.I32(rootId_) || !in_.I32(headerId) || !in_.I32(major) || !in_.I32(minor)) return false;
    if (major != 1 || minor != 0) {
      return Fail("unsupported format version " + std::to_string(major) + "." +
                  std::to_string(minor));
    }
    return true;
  }

  // Every pass consumes at least one byte, so this ends.
  bool ReadRecords() {
    for (;;) {
      const size_t at = in_.Offset();
      uint8_t type = 0;
      if (!in_.U8(type)) return false;
      bool ok = false;
      switch (static_cast<RecordType>(type)) {
        case RecordType::BinaryLibrary:
          ok = ReadLibrary(at);
          break;
        case RecordType::ClassWithMembersAndTypes:
          ok = ReadClass(at);
          break;
        case RecordType::ArraySinglePrimitive: {
          int32_t id = 0;
          ok = ReadArray(at, id);
          break;
        }
        case RecordType::MessageEnd:
          return true;
        default:
          return Fail("unexpected record type " + std::to_string(type) + At(at));
      }
      if (!ok) return false;
    }
  }

  bool ReadLibrary(size_t at) {
    int32_t id = 0;
    std::string_view name;
    if (!in_.I32(id) || !in_.String(name)) return false;
    if (!libraries_.insert(id).second)
      return Fail("library id " + std::to_string(id) + " used twice" + At(at));
    return true;
  }

  bool AddObject(int32_t id, size_t at) {
    if (!objects_.insert(id).second)
      return Fail("object id " + std::to_string(id) + " used twice" + At(at));
    return true;
  }

  bool ReadClass(size_t at) {
    if (classFound_) return Fail("second class record" + At(at));
    classFound_ = true;
    std::string_view name;
    int32_t count = 0;
    if (!in_.I32(classId_) || !in_.String(name)) return false;
    if (name != kClassName) return Fail("class" + At(at) + " is not PlayerData");
    const size_t countAt = in_.Offset();
    if (!in_.I32(count)) return false;
    // Each member needs at least a name length and a type byte.
    if (count < 0 || static_cast<size_t>(count) > in_.Remaining() / 2) {
      return Fail("member count " + std::to_string(count) + At(countAt) +
                  " does not fit the save data");
    }
    members_.resize(static_cast<size_t>(count));
    if (!ReadMemberNames() || !ReadMemberTypes()) return false;

    const size_t libraryAt = in_.Offset();
    int32_t libraryId = 0;
    if (!in_.I32(libraryId)) return false;
    if (!libraries_.contains(libraryId)) {
      return Fail("class names unknown library " + std::to_string(libraryId) + At(libraryAt));
    }
    if (!AddObject(classId_, at)) return false;
    for (const Member& member : members_) {
      if (!ReadMemberValue(member)) return false;
    }
    return true;
  }

  bool ReadMemberNames() {
    std::unordered_set<std::string_view> seen;
    for (Member& member : members_) {
      const size_t at = in_.Offset();
      if (!in_.String(member.name)) return false;
      if (!seen.insert(member.name).second) return Fail("member name" + At(at) + " appears twice");
      for (const Field& field : kFields) {
        if (field.name == member.name) member.field = &field;
      }
    }
    return true;
  }

  // All binary types come first, then the extra type byte of each member that has one.
  bool ReadMemberTypes() {
    for (Member& member : members_) {
      const size_t at = in_.Offset();
      uint8_t code = 0;
      if (!in_.U8(code)) return false;
      const auto type = static_cast<BinaryType>(code);
      if (type != BinaryType::Primitive && type != BinaryType::PrimitiveArray) {
        return Fail("unsupported member type " + std::to_string(code) + At(at));
      }
      member.type.binary = type;
    }
    for (Member& member : members_) {
      const size_t at = in_.Offset();
      uint8_t code = 0;
      if (!in_.U8(code)) return false;
      if (!IsPrimitiveType(code))
        return Fail("unsupported primitive type " + std::to_string(code) + At(at));
      member.type.primitive = static_cast<PrimitiveType>(code);
    }
    for (const Field& field : kFields) {
      const Member* member = FindMember(field);
      if (member == nullptr) return Fail("member " + std::string(field.name) + " is missing");
      const MemberType expected = TypeOf(field);
      if (member->type.binary != expected.binary || member->type.primitive != expected.primitive) {
        return Fail("member " + std::string(field.name) + " has the wrong type");
      }
    }
    return true;
  }

  const Member* FindMember(const Field& field) const {
    for (const Member& member : members_) {
      if (member.field == &field) return &member;
    }
    return nullptr;
  }

  bool ReadMemberValue(const Member& member) {
    if (member.type.binary == BinaryType::PrimitiveArray) return ReadArrayValue(member);
    if (member.field == nullptr) return SkipValues(member.type.primitive, 1);
    // The types were checked against the field above, so each reads what its field holds.
    return std::visit(
        Overloaded{
            [&](int32_t PlayerData::*m) { return in_.I32(data_.*m); },
            [&](float PlayerData::*m) { return in_.F32(data_.*m); },
            [&](bool PlayerData::*m) { return in_.Bool(data_.*m); },
            [&](Templates PlayerData::*) { return Fail("templatesBought is not an array"); },
        },
        member.field->member);
  }

  // An array member holds a reference to the array, null, or the array record itself.
  bool ReadArrayValue(const Member& member) {
    const size_t at = in_.Offset();
    uint8_t type = 0;
    int32_t id = 0;
    if (!in_.U8(type)) return false;
    switch (static_cast<RecordType>(type)) {
      case RecordType::MemberReference:
        if (!in_.I32(id)) return false;
        break;
      case RecordType::ArraySinglePrimitive:
        if (!ReadArray(at, id)) return false;
        break;
      case RecordType::ObjectNull:
        if (member.field != nullptr)
          return Fail("member " + std::string(member.field->name) + " is null");
        return true;
      default:
        return Fail("unexpected record type " + std::to_string(type) + At(at));
    }
    references_.push_back({&member, id});
    return true;
  }

  bool ReadArray(size_t at, int32_t& id) {
    int32_t length = 0;
    uint8_t code = 0;
    if (!in_.I32(id) || !in_.I32(length)) return false;
    const size_t typeAt = in_.Offset();
    if (!in_.U8(code)) return false;
    if (!IsPrimitiveType(code))
      return Fail("unsupported primitive type " + std::to_string(code) + At(typeAt));
    if (length < 0) return Fail("negative array length" + At(at));
    const auto type = static_cast<PrimitiveType>(code);
    const size_t dataOffset = in_.Offset();
    if (!SkipValues(type, length) || !AddObject(id, at)) return false;
    arrays_.emplace(id, ArrayRecord{type, length, dataOffset});
    return true;
  }

  bool SkipValues(PrimitiveType type, int32_t count) {
    if (const size_t size = FixedSize(type); size != 0)
      return in_.Skip(size * static_cast<size_t>(count));
    // Every value takes at least one byte, so this loop stops at the end of the data.
    for (int32_t i = 0; i < count; ++i) {
      if (type == PrimitiveType::Decimal) {
        std::string_view text;
        if (!in_.String(text)) return false;
        continue;
      }
      // A Char is one character in UTF-8: its first byte gives its length.
      const size_t at = in_.Offset();
      uint8_t lead = 0;
      if (!in_.U8(lead)) return false;
      size_t more = 0;
      if (lead >= 0xF8 || (lead & 0xC0) == 0x80) return Fail("bad character" + At(at));
      if (lead >= 0xF0)
        more = 3;
      else if (lead >= 0xE0)
        more = 2;
      else if (lead >= 0xC0)
        more = 1;
      if (!in_.Skip(more)) return false;
    }
    return true;
  }

  bool Finish() {
    if (in_.Remaining() != 0)
      return Fail("unexpected data after the end of the save" + At(in_.Offset()));
    if (!classFound_) return Fail("save data holds no PlayerData");
    if (rootId_ != classId_)
      return Fail("root object " + std::to_string(rootId_) + " is not the PlayerData");
    for (const Reference& reference : references_) {
      const std::string name =
          reference.member->field ? std::string(reference.member->field->name) : "a member";
      const auto found = arrays_.find(reference.id);
      if (found == arrays_.end()) {
        return Fail("member " + name + " refers to missing array " + std::to_string(reference.id));
      }
      const ArrayRecord& array = found->second;
      if (array.type != reference.member->type.primitive)
        return Fail("member " + name + " has the wrong type");
      if (const Field* field = reference.member->field; field != nullptr) {
        const auto* member = std::get_if<Templates PlayerData::*>(&field->member);
        if (member == nullptr) return Fail("member " + name + " has the wrong type");
        Templates& templates = data_.*(*member);
        if (static_cast<size_t>(array.length) != templates.size()) {
          return Fail("member " + name + " holds " + std::to_string(array.length) +
                      " entries, not 10");
        }
        for (size_t i = 0; i < templates.size(); ++i) {
          templates[i] = static_cast<int32_t>(LoadU32(bytes_.data() + array.dataOffset + 4 * i));
        }
      }
    }
    return true;
  }

  std::span<const uint8_t> bytes_;
  ByteReader in_;
  int32_t rootId_ = 0;
  bool classFound_ = false;
  int32_t classId_ = 0;
  std::vector<Member> members_;
  std::vector<Reference> references_;
  std::unordered_set<int32_t> libraries_;
  std::unordered_set<int32_t> objects_;
  std::unordered_map<int32_t, ArrayRecord> arrays_;
  PlayerData data_;
};

}  // namespace

std::vector<uint8_t> EncodePlayerData(const PlayerData& data, std::string_view libraryName) {
  ByteWriter out(libraryName.size() + 5 + 295);

  out.Record(RecordType::SerializationHeader);
  out.I32(kRootId);
  out.I32(-1);  // header id
  out.I32(1);   // major version
  out.I32(0);   // minor version

  out.Record(RecordType::BinaryLibrary);
  out.I32(kLibraryId);
  out.String(libraryName);

  out.Record(RecordType::ClassWithMembersAndTypes);
  out.I32(kRootId);
  out.String(kClassName);
  out.I32(static_cast<int32_t>(kFields.size()));
  for (const Field& field : kFields) out.String(field.name);
  for (const Field& field : kFields) out.U8(static_cast<uint8_t>(TypeOf(field).binary));
  for (const Field& field : kFields) out.U8(static_cast<uint8_t>(TypeOf(field).primitive));
  out.I32(kLibraryId);
  // Values carry no type tags: the class record gave them. The array goes in a record of its own.
  for (const Field& field : kFields) {
    std::visit(Overloaded{
                   [&](int32_t PlayerData::*m) { out.I32(data.*m); },
                   [&](float PlayerData::*m) { out.F32(data.*m); },
                   [&](bool PlayerData::*m) { out.U8(data.*m ? 1 : 0); },
                   [&](Templates PlayerData::*) {
                     out.Record(RecordType::MemberReference);
                     out.I32(kTemplatesId);
                   },
               },
               field.member);
  }

  out.Record(RecordType::ArraySinglePrimitive);
  out.I32(kTemplatesId);
  out.I32(static_cast<int32_t>(data.templatesBought.size()));
  out.U8(static_cast<uint8_t>(PrimitiveType::Int32));
  for (int32_t entry : data.templatesBought) out.I32(entry);

  out.Record(RecordType::MessageEnd);
  return out.Take();
}

PlayerDataReadResult DecodePlayerData(std::span<const uint8_t> bytes) {
  return PlayerDataReader(bytes).Read();
}
