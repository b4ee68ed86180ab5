#pragma once
// Result<T>: a value, or the reason there is none.
//
// Reflection answers scene files and driver commands, where a misspelt name or a value of the wrong
// type is ordinary bad input, not a programming error: every lookup and conversion that can fail on
// input returns one of these instead of throwing. (C++20 has no std::expected; this is the part we need.)

#include <cassert>
#include <concepts>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

// Why something failed, and where inside the value being converted: `path` reads like
// "_listBalance[2].RateSpawn" and is empty when the value itself is at fault.
struct Error {
    std::string reason;
    std::string path;

    std::string message() const { return path.empty() ? reason : path + ": " + reason; }

    // Record the step that led to the fault, outermost last: a member name or a list index.
    Error& AtMember(std::string_view member) {
        if (path.empty())
            path = std::string(member);
        else if (path.front() == '[')
            path = std::string(member) + path;
        else
            path = std::string(member) + "." + path;
        return *this;
    }
    Error& AtIndex(std::size_t index) {
        std::string step(1, '[');
        step += std::to_string(index);
        step += ']';
        path = (path.empty() || path.front() == '[') ? step + path : step + "." + path;
        return *this;
    }
};

inline Error Fail(std::string reason) {
    return Error{std::move(reason), {}};
}

// The longest stretch of outside input repeated in a message: a 10 MB name in a file gives a
// readable error line, not a 10 MB one.
inline constexpr std::size_t kMaxQuotedInput = 120;

// `text` itself when short; otherwise its first characters and "... (N bytes in all)", cut on a whole
// UTF-8 character.
inline std::string Clip(std::string_view text, std::size_t most = kMaxQuotedInput) {
    if (text.size() <= most) return std::string(text);
    std::size_t cut = most;
    // Step back off UTF-8 continuation bytes so the message stays valid text.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    std::string out(text.substr(0, cut));
    out += "... (";
    out += std::to_string(text.size());
    out += " bytes in all)";
    return out;
}

// 'text', in quotes, cut as Clip does. (Built by appending: g++ 12 at -O3 warns falsely on
// "'" + std::string&&.)
inline std::string Quoted(std::string_view text) {
    std::string s(1, '\'');
    s += Clip(text);
    s += '\'';
    return s;
}

template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : _v(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit, like a value
    template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, T> && !std::is_same_v<std::remove_cvref_t<U>, Error> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result> && std::is_constructible_v<T, U>)
        Result(U&& value)
        : _v(std::in_place_index<0>, std::forward<U>(value)) {}            // NOLINT
    Result(Error error) : _v(std::in_place_index<1>, std::move(error)) {}  // NOLINT

    bool ok() const { return _v.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(_v); }
    const T& value() const& { return std::get<0>(_v); }
    T&& value() && { return std::get<0>(std::move(_v)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const& { return std::get<1>(_v); }
    Error&& error() && { return std::get<1>(std::move(_v)); }
    // The error's text, or empty on success.
    std::string message() const { return ok() ? std::string() : error().message(); }

private:
    std::variant<T, Error> _v;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : _e(std::move(error)) {}  // NOLINT

    bool ok() const { return !_e.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const& { return *_e; }
    Error&& error() && { return std::move(*_e); }
    std::string message() const { return ok() ? std::string() : _e->message(); }

private:
    std::optional<Error> _e;
};

}  // namespace engine
