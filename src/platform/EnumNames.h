// Member names of the game's enumerations, for the level file and for text (the debug
// read-out, log lines). Declare them next to the enum, found by argument-dependent lookup:
//
//   enum class DamageType : int32_t { Unassigned = -1, PlayerBody = 0 };
//   LH_ENUM_NAMES(DamageType, {DamageType::Unassigned, "Unassigned"}, {DamageType::PlayerBody, "PlayerBody"})
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace lh {

struct EnumEntry {
  int32_t value;
  const char* name;
  template <class E>
    requires std::is_enum_v<E>
  constexpr EnumEntry(E e, const char* n) : value(static_cast<int32_t>(e)), name(n) {}
};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) {
  { EnumEntries(e) } -> std::convertible_to<std::span<const EnumEntry>>;
};

// The member name, or the number in decimal when the value is no member.
template <NamedEnum E>
std::string EnumName(E value) {
  for (const EnumEntry& entry : EnumEntries(E{}))
    if (entry.value == static_cast<int32_t>(value)) return entry.name;
  return std::to_string(static_cast<int32_t>(value));
}

template <NamedEnum E>
std::optional<E> EnumFromName(std::string_view name) {
  for (const EnumEntry& entry : EnumEntries(E{}))
    if (name == entry.name) return static_cast<E>(entry.value);
  return std::nullopt;
}

}  // namespace lh

#define LH_ENUM_NAMES(Enum, ...)                                        \
  inline std::span<const ::lh::EnumEntry> EnumEntries(Enum) {          \
    static constexpr ::lh::EnumEntry names[] = {__VA_ARGS__};          \
    return names;                                                      \
  }
