// Status codes of drawing-database operations, carried as tvx::Error codes.
#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>

namespace host::db {

// The numbers callers branch on keep the host's values (136, 312); the rest only need to differ.
enum class ErrorStatus : int {
    Ok = 0,
    NotApplicable = 3,
    InvalidInput = 5,
    NotImplemented = 7,
    NullObjectId = 11,
    WrongDatabase = 15,
    WasErased = 16,
    NotInDatabase = 17,
    AlreadyInDatabase = 18,
    KeyNotFound = 20,
    DuplicateKey = 21,
    InvalidKey = 22,
    WrongObjectType = 24,
    InvalidIndex = 25,
    // A result that would hold a number that is no finite number, which no drawing keeps.
    NotFinite = 26,
    NotOwner = 28,
    CannotBeErased = 40,
    CannotRename = 41,
    RegappIdNotFound = 63,
    BadDxfSequence = 70,
    CannotScaleNonUniformly = 136,
    FileNotFound = 180,
    InvalidFile = 181,
    NullExtents = 312,
};

// A name in double quotes for messages (built by appending: GCC 12 misreports the usual
// concatenation of a literal and a temporary string under -O3).
inline std::string quoted(std::string_view name)
{
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    out.append(name);
    out += '"';
    return out;
}

inline tvx::Error dbError(ErrorStatus status, std::string message)
{
    return tvx::Error{static_cast<int>(status), std::move(message)};
}

// True when a failed result carries this status.
template <typename T> bool failedWith(const tvx::Result<T>& result, ErrorStatus status)
{
    return !result.ok() && result.error().code == static_cast<int>(status);
}

} // namespace host::db
