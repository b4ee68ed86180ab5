#pragma once
// NumberText: floating-point numbers to and from text, independent of the locale, with the rules of
// std::from_chars and std::to_chars. Where the C++ library has those for floating point they do the
// work; a library without them (the browser toolchain's) gets the same results from the C library.

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

// The number at the start of `text` as std::from_chars reads it (no leading spaces or plus sign, no
// hexadecimal), with the count of characters it took; nothing when no number starts there or it is out
// of range.
struct ParsedNumber {
    double value = 0.0;
    std::size_t length = 0;
};
std::optional<ParsedNumber> ParseLeadingDouble(std::string_view text);

// The double nearest to the shortest decimal text that reads back as `value` (what to_chars writes),
// so 0.1f reads as 0.1 rather than 0.100000001490116.
double ShortestDouble(float value);

// The C library's way to the same results, which a build without floating-point charconv uses; here
// so that tests can hold it to the standard library's.
namespace numbertext {
std::optional<ParsedNumber> ParseLeadingDoubleByC(std::string_view text);
double ShortestDoubleByC(float value);
}  // namespace numbertext

}  // namespace engine
