// The persistent 64-bit name of an object, written as upper-case hexadecimal.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host::db {

// The largest handle a drawing may hold. Files from other programs stay far below it; a handle
// or seed above it is refused on reading, so that the handle counter can never run over.
inline constexpr std::uint64_t kMaxHandle = 0xFFFFFFFFFFFF;

struct Handle {
    std::uint64_t value = 0;

    constexpr Handle() = default;
    constexpr explicit Handle(std::uint64_t v) : value(v) {}

    bool isNull() const { return value == 0; }
    // "1F", never with leading zeros; the null handle is "0".
    std::string toString() const;
    // Accepts 1 to 16 hex digits in either case; nothing for anything else.
    static std::optional<Handle> fromString(std::string_view text);

    auto operator<=>(const Handle&) const = default;
};

} // namespace host::db
