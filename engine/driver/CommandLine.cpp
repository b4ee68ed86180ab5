/*
 * Turns the argument list into a CommandLine in one pass from left to right. Each known option
 * sets its field, taking the argument after it where it needs a value, and an argument it does not
 * know goes to rest. The first bad or missing value ends the pass with an error, so a caller gets
 * either a complete result or a message. Options that exclude each other are compared only after
 * the pass, so their order does not matter.
 */
#include "engine/driver/CommandLine.h"

#include <charconv>

namespace engine {

namespace {
// from_chars skips no spaces and takes no leading plus, and it stops at the first character it
// cannot use. Comparing p with end therefore refuses "12x", and an empty string or a number too
// big for T comes back as an error code.
template <class T>
bool ParseWhole(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

Result<CommandLine> CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine c;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Captures i by reference: taking a value moves the loop past it, so the value is not read
        // again as an option. A lone "-" passes the test for "--", which --drive needs for
        // standard input.
        auto value = [&](const char* what) -> Result<std::string> {
            if (i + 1 >= args.size()) return Fail(a + " needs " + what);
            // "--record --seed 3" forgot the file: the next option is not taken as one.
            if (args[i + 1].rfind("--", 0) == 0)
                return Fail(a + " needs " + what + ", got the option " + Clip(args[i + 1]));
            return args[++i];
        };
        if (a == "--headless") {
            c.headless = true;
        } else if (a == "--help" || a == "-h") {
            c.help = true;
        } else if (a == "--drive") {
            auto v = value("a script path or -");
            if (!v) return std::move(v).error();
            c.drive = *v;
        } else if (a == "--seed") {
            auto v = value("a number");
            if (!v) return std::move(v).error();
            std::uint64_t n = 0;
            if (!ParseWhole(*v, n)) return Fail("--seed needs a whole number, got " + *v);
            c.seed = n;
        } else if (a == "--screen") {
            auto v = value("WIDTHxHEIGHT");
            if (!v) return std::move(v).error();
            const auto x = v->find('x');
            int w = 0, h = 0;
            // "1334x750" splits at index 4 into "1334" and "750". The npos test has to come first,
            // since npos + 1 would wrap to 0. A second x, as in "1x2x3", fails because "2x3" is
            // not a whole number.
            if (x == std::string::npos || !ParseWhole(v->substr(0, x), w) || !ParseWhole(v->substr(x + 1), h) || w <= 0 ||
                h <= 0)
                return Fail("--screen needs WIDTHxHEIGHT, like 1334x750; got " + *v);
            c.screenWidth = w;
            c.screenHeight = h;
        } else if (a == "--data-dir") {
            auto v = value("a folder");
            if (!v) return std::move(v).error();
            c.dataDir = *v;
        } else if (a == "--assets") {
            auto v = value("a folder");
            if (!v) return std::move(v).error();
            c.assetsDir = *v;
        } else if (a == "--scene") {
            auto v = value("a scene name");
            if (!v) return std::move(v).error();
            c.scene = *v;
        } else if (a == "--frames") {
            auto v = value("a frame count");
            if (!v) return std::move(v).error();
            int n = 0;
            if (!ParseWhole(*v, n) || n < 0) return Fail("--frames needs a count of 0 or more, got " + *v);
            c.frames = n;
        } else if (a == "--record" || a == "--replay") {
            auto v = value("a play record file");
            if (!v) return std::move(v).error();
            if (v->empty()) return Fail(a + " needs a play record file");
            (a == "--record" ? c.record : c.replay) = *v;
        } else {
            // The value of an unknown option lands here too, on the next turn of the loop:
            // "--stage 3" adds "--stage" and then "3".
            c.rest.push_back(a);
        }
    }
    if (c.record && c.replay) return Fail("--record and --replay do not go together");
    if (c.drive && (c.record || c.replay))
        return Fail(std::string(c.record ? "--record" : "--replay") +
                    " does not go with --drive (a driver script is its own record)");
    return c;
}

std::string CommandLine::Usage() {
    return "usage: finbite [options]\n"
           "  --headless            run without a window\n"
           "  --drive FILE|-        run a driver script (docs/driver.md); - reads standard input\n"
           "  --seed N              seed the random generator\n"
           "  --screen WxH          screen size in pixels (1334x750)\n"
           "  --data-dir DIR        where the saved progress lives\n"
           "  --assets DIR          an assets folder searched before the built-in ones\n"
           "  --scene NAME          the first scene to load\n"
           "  --frames N            stop after N frames\n"
           "  --record FILE         write the play's seed, start and input, frame by frame, to FILE\n"
           "  --replay FILE         play FILE back headless, frame for frame, and check its end state\n";
}

}  // namespace engine
