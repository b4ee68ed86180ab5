#include "engine/core/NumberText.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

// libc++ has floating-point from_chars and to_chars only from version 17 on; libstdc++ from GCC 11.
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
#define FINBITE_FLOAT_CHARCONV 0
#else
#define FINBITE_FLOAT_CHARCONV 1
#endif

namespace engine {

namespace numbertext {

std::optional<ParsedNumber> ParseLeadingDoubleByC(std::string_view text) {
    // strtod also takes leading spaces, a plus sign and hexadecimal, which from_chars does not.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) || text.front() == '+') return std::nullopt;
    std::string copy(text);
    const std::size_t digitsAt = copy[0] == '-' ? 1 : 0;
    if (copy.size() > digitsAt && (copy[digitsAt] == '-' || copy[digitsAt] == '+' ||
                                   std::isspace(static_cast<unsigned char>(copy[digitsAt]))))
        return std::nullopt;
    if (copy.size() > digitsAt + 1 && copy[digitsAt] == '0' && (copy[digitsAt + 1] == 'x' || copy[digitsAt + 1] == 'X'))
        copy.resize(digitsAt + 1);  // "0x1p3" reads as the zero before the x
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(copy.c_str(), &end);
    if (end == copy.c_str()) return std::nullopt;
    if (errno == ERANGE && (std::isinf(v) || v == 0.0)) return std::nullopt;
    return ParsedNumber{v, static_cast<std::size_t>(end - copy.c_str())};
}

double ShortestDoubleByC(float value) {
    if (!std::isfinite(value)) return static_cast<double>(value);
    // The fewest significant digits that read back as the same float (nine always do).
    char buffer[48];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buffer, nullptr) == value) return std::strtod(buffer, nullptr);
    }
    return static_cast<double>(value);
}

}  // namespace numbertext

std::optional<ParsedNumber> ParseLeadingDouble(std::string_view text) {
#if FINBITE_FLOAT_CHARCONV
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc()) return std::nullopt;
    return ParsedNumber{v, static_cast<std::size_t>(end - text.data())};
#else
    return numbertext::ParseLeadingDoubleByC(text);
#endif
}

double ShortestDouble(float value) {
#if FINBITE_FLOAT_CHARCONV
    if (!std::isfinite(value)) return static_cast<double>(value);
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double d = static_cast<double>(value);
    if (written.ec == std::errc()) std::from_chars(buffer, written.ptr, d);
    return d;
#else
    return numbertext::ShortestDoubleByC(value);
#endif
}

}  // namespace engine
