// The one result type for operations that can fail with a reason.
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace tvx {

// A failure: a code the caller can branch on and a message for the user or the log.
struct Error {
    int code = 0;
    std::string message;
};

// A value, or the error that kept it from being made. Expected failures (a bad file,
// a missing block, a cancelled prompt) travel as values, never as exceptions.
template <typename T> class Result {
public:
    Result(T value) : m_state(std::move(value)) {}
    Result(Error error) : m_state(std::move(error)) {}

    static Result failure(int code, std::string message) { return Error{code, std::move(message)}; }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    T& value()
    {
        assert(ok() && "value() of a failed Result");
        return std::get<T>(m_state);
    }
    const T& value() const
    {
        assert(ok() && "value() of a failed Result");
        return std::get<T>(m_state);
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const
    {
        assert(!ok() && "error() of a successful Result");
        return std::get<Error>(m_state);
    }

private:
    std::variant<T, Error> m_state;
};

// For operations that return nothing but can fail.
struct Ok {};
using Status = Result<Ok>;

inline Status success()
{
    return Ok{};
}

} // namespace tvx
