#pragma once
// TextFormat: the number and text formatting interface labels need.
//
//   TextFormat::Thousands(1234567)                  "1,234,567"
//   TextFormat::MinutesSeconds(125.7)               "02:05"
//   TextFormat::Format("x{0}", 1)                   "x1"
//   TextFormat::Format("{0:00}:{1:00}", 2, 5)       "02:05"
//   TextFormat::Format("Coins: {0:N0}", 12500)      "Coins: 12,500"
//
// Placeholders are {index} or {index:spec}; "{{" and "}}" give braces. Specs, for numbers:
//   0, 00, 000...   at least that many integer digits, zero-padded; "0.0", "00.00" also fix the decimals
//   #,##0 / #,0     thousands separators (with ".00" etc. for decimals)
//   N / N<d>        thousands separators and <d> decimals (N alone: 2)
//   F / F<d>        <d> decimals (F alone: 2)
//   D<d>            whole numbers zero-padded to <d> digits
// Rounding is half away from zero. A spec on a text argument, or one not listed, shows the value plainly.
// A placeholder whose index has no argument, or that is not closed, is left in the text as written.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class TextFormat {
public:
    struct Arg {
        enum class Kind { Integer, Real, Text } kind = Kind::Text;
        std::int64_t integer = 0;
        double real = 0.0;
        std::string text;
    };

    // Digits grouped in threes from the right; a minus sign stays in front.
    static std::string Thousands(std::int64_t value, char separator = ',');
    // Whole seconds (truncated toward zero, negatives as zero) as minutes and seconds, each at least two
    // digits: 59.9 -> "00:59", 3600 -> "60:00".
    static std::string MinutesSeconds(double seconds);

    template <class... A>
    static std::string Format(std::string_view format, const A&... args) {
        return FormatArgs(format, std::vector<Arg>{ToArg(args)...});
    }
    static std::string FormatArgs(std::string_view format, const std::vector<Arg>& args);

    // One value by a spec, as a placeholder "{0:spec}" would show it.
    static std::string FormatValue(const Arg& value, std::string_view spec);

    // A value as plain text, as "{0}" shows it; and text read back as the value it stands for: a whole
    // number written as "{0}" writes one ("12", "-3") is that number, a real one likewise ("2.5"), and
    // anything else stays text ("007", "2.50", "Reef"). Labels keep their arguments as such texts.
    static std::string PlainText(const Arg& value);
    static Arg ParseArg(std::string_view text);

    static Arg ToArg(bool v) { return Arg{Arg::Kind::Text, 0, 0.0, v ? "True" : "False"}; }
    template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) static Arg ToArg(T v) {
        return Arg{Arg::Kind::Integer, static_cast<std::int64_t>(v), 0.0, {}};
    }
    static Arg ToArg(float v);
    static Arg ToArg(double v) { return Arg{Arg::Kind::Real, 0, v, {}}; }
    static Arg ToArg(std::string_view v) { return Arg{Arg::Kind::Text, 0, 0.0, std::string(v)}; }
    static Arg ToArg(const std::string& v) { return ToArg(std::string_view(v)); }
    static Arg ToArg(const char* v) { return ToArg(std::string_view(v)); }
};

}  // namespace engine
