// The checker the art tests rely on must itself catch the faults it is there for.
#include <gtest/gtest.h>

#include "SvgCheck.h"

namespace {

// Runs small SVG texts through two checks that return a complaint as a string, empty when nothing
// is wrong. CheckSvg judges whether the file is well formed, and CheckGameCanDraw judges whether
// it keeps to the features the game's drawing supports. The two are separate: the sample below
// holds <use> and <text>, which CheckSvg accepts and a later table expects CheckGameCanDraw to
// refuse. Accepting tests compare with the empty string, while rejecting tests walk a table of
// faulty texts and look for a fragment of the complaint.
constexpr const char* kGood =
    "<?xml version=\"1.0\"?>\n<!-- art -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"32px\" "
    "viewBox=\"0 0 64 32\"><defs><linearGradient id=\"g\"><stop offset=\"0\"/></linearGradient></defs>"
    "<rect width=\"4\" height=\"4\" fill=\"url(#g)\"/><use href=\"#g\"/><text>a &amp; b</text></svg>\n";

TEST(SvgCheck, AcceptsAWellFormedFile) { EXPECT_EQ(finbite_test::CheckSvg(kGood), ""); }

TEST(SvgCheck, RejectsEachFault) {
    // Leaves the root element open, so each case that uses it must add its own </svg>. Cases about
    // the root tag itself spell out the whole tag instead.
    const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\" viewBox=\"0 0 8 8\">";
    struct Case {
        const char* what;
        std::string text;
        const char* message;  // part of the expected complaint
    };
    // Some texts break more than one rule, so the fragment also pins down which fault is named. In
    // "unclosed comment" the comment swallows </svg> and the root stays open too, yet the
    // complaint must be about the comment.
    const Case cases[] = {
        {"unclosed child", head + "<g><path d=\"M0 0\"/></svg>", "</svg> closes <g>"},
        {"unclosed root", head + "<g></g>", "<svg> is never closed"},
        {"stray end tag", head + "</g></svg>", "</g> closes <svg>"},
        {"wrong root", "<html width=\"1\" height=\"1\" viewBox=\"0 0 1 1\"></html>", "not <svg>"},
        {"no width", "<svg height=\"8\" viewBox=\"0 0 8 8\"></svg>", "positive width"},
        {"zero height", "<svg width=\"8\" height=\"0\" viewBox=\"0 0 8 8\"></svg>", "positive height"},
        {"no viewBox", "<svg width=\"8\" height=\"8\"></svg>", "viewBox"},
        {"short viewBox", "<svg width=\"8\" height=\"8\" viewBox=\"0 0 8\"></svg>", "viewBox"},
        {"unquoted value", head + "<rect width=4/></svg>", "not quoted"},
        {"unterminated value", head + "<rect width=\"4/></svg>", "unterminated value"},
        {"repeated attribute", head + "<rect x=\"1\" x=\"2\"/></svg>", "given twice"},
        {"missing gradient", head + "<rect fill=\"url(#nope)\"/></svg>", "'#nope'"},
        {"second root", head + "</svg><svg width=\"1\" height=\"1\" viewBox=\"0 0 1 1\"></svg>", "second root"},
        {"text before root", "hello" + head + "</svg>", "text outside"},
        {"bare ampersand", head + "<text>a & b</text></svg>", "bare '&'"},
        {"unclosed comment", head + "<!-- </svg>", "unclosed comment"},
    };
    for (const Case& c : cases) {
        const std::string why = finbite_test::CheckSvg(c.text);
        // An accepted text gives an empty string, in which no fragment is found, so a missed fault
        // fails here as well. EXPECT rather than ASSERT lets the remaining cases still run.
        EXPECT_NE(why.find(c.message), std::string::npos) << c.what << ": got \"" << why << "\"";
    }
}

TEST(SvgCheck, AcceptsWhatTheGameDraws) {
    // Each part sits close to something the next test refuses: a <use/> that is only inside a
    // comment, bare gradient numbers made valid by userSpaceOnUse, gradients with no coordinates
    // at all, and a style attribute rather than a <style> element.
    const std::string text =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\" viewBox=\"0 0 8 8\"><!-- <use/> -->"
        "<defs><linearGradient id=\"a\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"/>"
        "<linearGradient id=\"b\" x1=\"0\" y1=\"2\" x2=\"0\" y2=\"6\" gradientUnits=\"userSpaceOnUse\"/>"
        "<radialGradient id=\"c\"/><radialGradient id=\"d\" cx=\"40%\" cy=\"35%\" r=\"65%\" fx='30%'/></defs>"
        "<circle cx=\"4\" cy=\"4\" r=\"3\" fill=\"url(#d)\" style=\"opacity:0.5\"/></svg>";
    EXPECT_EQ(finbite_test::CheckSvg(text), "");
    EXPECT_EQ(finbite_test::CheckGameCanDraw(text), "");
}

TEST(SvgCheck, RejectsWhatTheGameDropsOrMisreads) {
    const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\" viewBox=\"0 0 8 8\">";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // The gradient cases share one rule: without userSpaceOnUse a coordinate must be a percentage.
    // That holds for a plain 0 and also when objectBoundingBox is written out. The fy case is
    // single-quoted in the text but expected with double quotes, so the complaint has its own
    // quoting.
    const Case cases[] = {
        {"clip path", head + "<defs><clipPath id=\"c\"><rect width=\"4\" height=\"4\"/></clipPath></defs></svg>",
         "<clipPath> is not drawn"},
        {"mask", head + "<mask id=\"m\"/></svg>", "<mask>"},
        {"filter", head + "<filter id=\"f\"/></svg>", "<filter>"},
        {"use", head + "<g id=\"g\"/><use href=\"#g\"/></svg>", "<use>"},
        {"style sheet", head + "<style>rect{fill:red}</style></svg>", "<style>"},
        {"text", head + "<text x=\"1\">hi</text></svg>", "<text>"},
        {"clipped group", head + "<g clip-path=\"url(#c)\"/></svg>", "'clip-path' on <g>"},
        {"bare linear end", head + "<linearGradient id=\"g\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"1\"/></svg>",
         "y2=\"1\" in <linearGradient> is not a percentage"},
        {"bare zero", head + "<linearGradient id=\"g\" x1=\"0\" x2=\"100%\"/></svg>", "x1=\"0\""},
        {"bare radius", head + "<radialGradient id=\"g\" cx=\"50%\" cy=\"50%\" r=\"0.6\"/></svg>", "r=\"0.6\""},
        {"bare focus", head + "<radialGradient id=\"g\" fy='0.3'/></svg>", "fy=\"0.3\""},
        {"explicit box units",
         head + "<radialGradient id=\"g\" gradientUnits=\"objectBoundingBox\" cx=\"0.5\"/></svg>", "cx=\"0.5\""},
    };
    for (const Case& c : cases) {
        const std::string why = finbite_test::CheckGameCanDraw(c.text);
        EXPECT_NE(why.find(c.message), std::string::npos) << c.what << ": got \"" << why << "\"";
    }
}

}  // namespace
