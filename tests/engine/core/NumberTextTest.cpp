// Numbers read and written without the locale: the C library's way (what the browser build uses) gives
// what the standard library's from_chars and to_chars give.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cctype>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/NumberText.h"

namespace {

using engine::ParsedNumber;
using engine::numbertext::ParseLeadingDoubleByC;
using engine::numbertext::ShortestDoubleByC;

// Gives the reference answer: the value and how many characters were read. "7px" yields 7 with
// length 1, and "3.25 4" yields 3.25 with length 4. Text with no leading number and values out of
// range, such as "1e400", both yield nullopt.
std::optional<ParsedNumber> ByCharconv(std::string_view text) {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc()) return std::nullopt;
    return ParsedNumber{v, static_cast<std::size_t>(end - text.data())};
}

class NumberTextParse : public testing::TestWithParam<std::string> {};

TEST_P(NumberTextParse, ReadsWhatFromCharsReads) {
    const std::string& text = GetParam();
    const auto want = ByCharconv(text);
    const auto got = ParseLeadingDoubleByC(text);
    ASSERT_EQ(got.has_value(), want.has_value()) << "'" << text << "'";
    // When neither reader found a number there is nothing to dereference below.
    if (!want) return;
    EXPECT_EQ(got->length, want->length) << "'" << text << "'";
    // NaN never equals itself, so it needs its own check.
    if (std::isnan(want->value))
        EXPECT_TRUE(std::isnan(got->value));
    else
        EXPECT_EQ(got->value, want->value) << "'" << text << "'";
}

// Plain numbers, what follows them, and the forms strtod takes but from_chars does not.
INSTANTIATE_TEST_SUITE_P(Texts, NumberTextParse,
                         testing::Values("0", "12", "-3.5", "1e3", "2.5E-2", "0.1", "7px", "3.25 4", "-0", ".5", "5.",
                                         "1e", "1e+", "inf", "-infinity", "nan", "+1", " 1", "\t2", "0x1p3", "-0x10",
                                         "--1", "-+1", "- 1", "", "abc", "1e400", "1e-400", "123456789012345678901234567890"),
                         [](const testing::TestParamInfo<std::string>& p) {
                             // Test names may hold only letters, digits and underscores, so other
                             // characters become "_". The index keeps names apart: "+1" and " 1"
                             // both turn into "_1".
                             std::string name;
                             for (char c : p.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return std::to_string(p.index) + "_" + name;
                         });

// The expected double is the one the float's shortest text spells: 0.1f is written "0.1" and must
// give the double 0.1, not the float widened to 0.10000000149.
TEST(NumberText, ShortestTextReadsBackAsToCharsWrites) {
    for (const float v : {0.1f, 1.f / 3.f, 100.f, -2.5e-7f, 16777216.f, 3.4028235e38f, 1.17549435e-38f, 1e-45f, 0.f, -0.f}) {
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, v);
        double want = 0.0;
        // to_chars writes no terminator, so the text ends at written.ptr.
        std::from_chars(buffer, written.ptr, want);
        EXPECT_EQ(ShortestDoubleByC(v), want) << v;
    }
    EXPECT_TRUE(std::isinf(ShortestDoubleByC(std::numeric_limits<float>::infinity())));
}

}  // namespace
