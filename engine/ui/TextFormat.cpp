/*
 * Turns numbers into display text by small format specs and fills the placeholders of a format
 * string. FormatArgs scans the format and passes each valid placeholder to FormatValue, which
 * reads the spec and calls Number; Number rounds through Split and groups through Group. Plain is
 * the common fallback for text arguments, unknown specs and non-finite numbers. ParseArg relies on
 * Plain as well, accepting a number only if Plain writes it back identically.
 */
#include "engine/ui/TextFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "engine/core/NumberText.h"
#include "engine/core/ValueTraits.h"

namespace engine {

namespace {

// Works from the right, so positions still to be visited do not shift. For "1234567" it inserts at
// 4 and then at 1, giving "1,234,567". Expects digits without a sign.
std::string Group(std::string digits, char separator) {
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), 1, separator);
    return digits;
}

// |value| rounded to `decimals` places, as integer digits and decimal digits (without a point).
void Split(double magnitude, int decimals, std::string& whole, std::string& fraction) {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(magnitude * scale);  // half away from zero
    // Large enough for the longest finite double, which has 309 integer digits in this form.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", rounded);
    std::string all = buf;
    if (decimals <= 0) {
        whole = all;
        fraction.clear();
        return;
    }
    const std::size_t d = static_cast<std::size_t>(decimals);
    // Pads so that one integer digit remains in front of the decimals. 0.05 with 2 decimals rounds
    // to "5", becomes "005", and splits into "0" and "05".
    if (all.size() <= d) all.insert(0, d - all.size() + 1, '0');
    whole = all.substr(0, all.size() - d);
    fraction = all.substr(all.size() - d);
}

std::string Plain(const TextFormat::Arg& a) {
    switch (a.kind) {
        case TextFormat::Arg::Kind::Integer:
            return std::to_string(a.integer);
        case TextFormat::Arg::Kind::Real: {
            if (std::isnan(a.real)) return "NaN";
            if (std::isinf(a.real)) return a.real < 0 ? "-Infinity" : "Infinity";
            char buf[64];
            // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
            std::snprintf(buf, sizeof buf, "%.15g", a.real);
            return buf;
        }
        case TextFormat::Arg::Kind::Text:
            return a.text;
    }
    return {};
}

// Builds the text of a number with `minDigits` integer digits, `decimals` decimals and optional grouping.
std::string Number(const TextFormat::Arg& a, int minDigits, int decimals, bool grouped) {
    const bool real = a.kind == TextFormat::Arg::Kind::Real;
    if (real && !std::isfinite(a.real)) return Plain(a);
    std::string whole, fraction;
    bool negative;
    // Integers without decimals avoid double, which cannot hold every value above 2^53 exactly.
    if (!real && decimals == 0) {
        negative = a.integer < 0;
        // Through unsigned arithmetic, so the most negative value has a magnitude too.
        const std::uint64_t mag =
            negative ? 0 - static_cast<std::uint64_t>(a.integer) : static_cast<std::uint64_t>(a.integer);
        whole = std::to_string(mag);
    } else {
        const double v = real ? a.real : static_cast<double>(a.integer);
        negative = v < 0.0;
        Split(std::fabs(v), decimals, whole, fraction);
        // The sign is decided after rounding: -0.001 with 2 decimals has only zeros left and shows
        // as "0.00".
        if (negative && whole.find_first_not_of('0') == std::string::npos &&
            fraction.find_first_not_of('0') == std::string::npos)
            negative = false;  // no "-0"
    }
    // Padding precedes grouping, so added zeros are grouped too: 5 with the pattern "0,000" gives
    // "0,005".
    if (static_cast<int>(whole.size()) < minDigits)
        whole.insert(0, static_cast<std::size_t>(minDigits) - whole.size(), '0');
    if (grouped) whole = Group(whole, ',');
    std::string out = negative ? "-" : "";
    out += whole;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

// True for an empty string, which lets a bare "N" through as a spec; FormatArgs tests for an empty
// index separately.
bool AllDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string TextFormat::PlainText(const Arg& value) { return Plain(value); }

TextFormat::Arg TextFormat::ParseArg(std::string_view text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    std::int64_t whole = 0;
    // The whole text must be consumed, and must match what Plain would write, so that showing the
    // argument again gives the same characters.
    if (auto [end, ec] = std::from_chars(first, last, whole); ec == std::errc() && end == last) {
        Arg a{Arg::Kind::Integer, whole, 0.0, {}};
        if (Plain(a) == text) return a;
    }
    if (const std::optional<ParsedNumber> real = ParseLeadingDouble(text); real && real->length == text.size()) {
        Arg a{Arg::Kind::Real, 0, real->value, {}};
        // Plain writes "NaN" and "Infinity" for such values, so the finite test is what keeps
        // those words as text.
        if (std::isfinite(real->value) && Plain(a) == text) return a;
    }
    return ToArg(text);
}

TextFormat::Arg TextFormat::ToArg(float v) {
    // Widening 0.1f directly would show as 0.100000001490116 with the fifteen digits Plain prints.
    return Arg{Arg::Kind::Real, 0, detail::Shortest(v), {}};
}

std::string TextFormat::Thousands(std::int64_t value, char separator) {
    const bool negative = value < 0;
    const std::uint64_t mag =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string out = negative ? "-" : "";
    out += Group(std::to_string(mag), separator);
    return out;
}

std::string TextFormat::MinutesSeconds(double seconds) {
    // NaN and infinities count as zero, since they have no integer value to convert to.
    const double whole = std::isfinite(seconds) ? std::trunc(seconds) : 0.0;
    const long long s = whole > 0.0 ? static_cast<long long>(whole) : 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", s / 60, s % 60);
    return buf;
}

std::string TextFormat::FormatValue(const Arg& a, std::string_view spec) {
    if (spec.empty() || a.kind == Arg::Kind::Text) return Plain(a);
    const char kind = spec.front();
    const std::string_view rest = spec.substr(1);
    if ((kind == 'N' || kind == 'n' || kind == 'F' || kind == 'f' || kind == 'D' || kind == 'd') &&
        AllDigits(rest)) {
        // -1 stands for a spec without digits, which then gets its default: 1 digit for D, 2
        // decimals for N and F.
        const int n = rest.empty() ? -1 : std::atoi(std::string(rest).c_str());
        if (kind == 'D' || kind == 'd') {
            if (a.kind != Arg::Kind::Integer) return Plain(a);
            return Number(a, n < 0 ? 1 : n, 0, false);
        }
        const bool grouped = kind == 'N' || kind == 'n';
        return Number(a, 1, n < 0 ? 2 : n, grouped);
    }
    // Custom patterns of 0, # and , with an optional decimal part of 0s.
    const std::size_t point = spec.find('.');
    // For "#,##0.00" the integer part "#,##0" has one 0 and a comma, so at least one digit and
    // grouping, and the decimal part gives 2 decimals: 1234.5 becomes "1,234.50". The position of
    // the comma does not matter.
    const std::string_view intPart = spec.substr(0, point);
    const std::string_view decPart =
        point == std::string_view::npos ? std::string_view{} : spec.substr(point + 1);
    if (intPart.find_first_not_of("0#,") != std::string_view::npos) return Plain(a);
    if (decPart.find_first_not_of('0') != std::string_view::npos) return Plain(a);
    int zeros = 0;
    for (char c : intPart)
        if (c == '0') ++zeros;
    const bool grouped = intPart.find(',') != std::string_view::npos;
    return Number(a, zeros, static_cast<int>(decPart.size()), grouped);
}

std::string TextFormat::FormatArgs(std::string_view format, const std::vector<Arg>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            // A doubled brace gives one, and a lone closing brace is kept as it is.
            if (i + 1 < format.size() && format[i + 1] == '}') ++i;
            out += '}';
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const std::size_t close = format.find('}', i);
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        const std::string_view inside = format.substr(i + 1, close - i - 1);
        const std::size_t colon = inside.find(':');
        const std::string_view index = inside.substr(0, colon);
        const std::string_view spec =
            colon == std::string_view::npos ? std::string_view{} : inside.substr(colon + 1);
        // The length limit keeps the index well within int before atoi reads it. A rejected
        // placeholder is copied with its braces.
        if (index.empty() || !AllDigits(index) || index.size() > 6 ||
            static_cast<std::size_t>(std::atoi(std::string(index).c_str())) >= args.size()) {
            out.append(format.substr(i, close - i + 1));
        } else {
            out += FormatValue(args[static_cast<std::size_t>(std::atoi(std::string(index).c_str()))], spec);
        }
        // Continues after the closing brace. Inserted values go straight to the output and are not
        // scanned again, so braces inside an argument stay literal.
        i = close;
    }
    return out;
}

}  // namespace engine
