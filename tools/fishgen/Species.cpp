/*
 * Turns the text of a species file into a Species, one 'key = value' line at a time. Keys maps
 * each key to a Setter that checks the value and stores it in one field, and ParseSpecies splits
 * the lines, looks up the setter and adds source and line number to whatever complaint it returns.
 * Setters report problems as text instead of throwing, which leaves the error format in one place.
 * Checks that involve several fields run after the last line, once all values are in.
 */
#include "tools/fishgen/Species.h"

#include <charconv>
#include <functional>
#include <map>
#include <set>

namespace engine::fishgen {

namespace {

// Returns a view into the same text without copying. '\r' counts as blank, so files with Windows
// line endings parse the same way.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Reads one value into a field; returns what is wrong with the text, or "" when it is fine.
using Setter = std::function<std::string(Species&, std::string_view)>;

// Builds a setter for one field; both limits are allowed values. The field is written only after
// every check has passed.
Setter Number(double Species::*field, double lo, double hi) {
    return [=](Species& s, std::string_view v) -> std::string {
        double d = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
        // from_chars stops at the first character it cannot use, so comparing `end` with the end
        // of the text rejects trailing junk such as "0.5x". Empty text fails through `ec`.
        if (ec != std::errc() || end != v.data() + v.size()) return "is not a number";
        // from_chars accepts "nan", and every comparison with NaN is false, so the negated form
        // rejects it where d < lo || d > hi would let it through.
        if (!(d >= lo && d <= hi)) return "must be between " + std::to_string(lo) + " and " + std::to_string(hi);
        s.*field = d;
        return "";
    };
}

Setter Integer(int Species::*field, int lo, int hi) {
    return [=](Species& s, std::string_view v) -> std::string {
        int n = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        // "3.5" is refused here: parsing stops at the '.', short of the end. Numbers too large for
        // int fail through `ec`.
        if (ec != std::errc() || end != v.data() + v.size()) return "is not a whole number";
        if (n < lo || n > hi) return "must be between " + std::to_string(lo) + " and " + std::to_string(hi);
        s.*field = n;
        return "";
    };
}

// Only these four lower-case words are accepted; "Yes" or "1" is an error.
Setter Flag(bool Species::*field) {
    return [=](Species& s, std::string_view v) -> std::string {
        if (v == "yes" || v == "true") s.*field = true;
        else if (v == "no" || v == "false") s.*field = false;
        else return "must be yes or no";
        return "";
    };
}

Setter Colour(Rgb Species::*field) {
    return [=](Species& s, std::string_view v) -> std::string {
        const auto c = Rgb::Parse(v);
        if (!c) return "is not a colour (#rrggbb)";
        s.*field = *c;
        return "";
    };
}

template <typename E>
Setter Choice(E Species::*field, std::map<std::string_view, E> names) {
    // The lambda keeps its own copy of `names`, since the setter outlives this call. The views in
    // the map must point at text that lasts as long, as the string literals in Keys do.
    return [=](Species& s, std::string_view v) -> std::string {
        const auto it = names.find(v);
        if (it == names.end()) {
            std::string all;
            // The map is ordered by name, so the list comes out sorted: "Big, Monster, Normal,
            // Small" for the size key.
            for (const auto& [n, e] : names) all += (all.empty() ? "" : ", ") + std::string(n);
            return "must be one of " + all;
        }
        s.*field = it->second;
        return "";
    };
}

// The one table of accepted keys, built on first use and then shared. A new key needs an entry
// here, and its limits are the only range check a single value gets.
const std::map<std::string_view, Setter>& Keys() {
    static const std::map<std::string_view, Setter> keys = {
        {"name",
         [](Species& s, std::string_view v) -> std::string {
             // Needed because the loop below accepts an empty name. Generator uses the name as a
             // folder and file name and puts it into JSON unescaped, so widening the character set
             // affects both.
             if (v.empty()) return "is empty";
             for (char c : v)
                 if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
                     return "may hold only letters, digits and '_'";
             s.name = std::string(v);
             return "";
         }},
        {"kind", Choice(&Species::kind, {{"fish", Kind::Fish}, {"puffer", Kind::Puffer}, {"player", Kind::Player}})},
        {"size", Choice(&Species::size, {{"Small", SizeClass::Small},
                                         {"Normal", SizeClass::Normal},
                                         {"Big", SizeClass::Big},
                                         {"Monster", SizeClass::Monster}})},
        {"index", Integer(&Species::index, 1, 99)},
        {"faces", Choice(&Species::facesLeft, {{"left", true}, {"right", false}})},
        {"poisonous", Flag(&Species::poisonous)},
        {"aspect", Number(&Species::aspect, 0.4, 1.2)},
        {"body.length", Number(&Species::bodyLength, 0.2, 0.9)},
        {"body.height", Number(&Species::bodyHeight, 0.1, 1.2)},
        {"body.hump", Number(&Species::hump, -1, 1)},
        {"body.bellyHump", Number(&Species::bellyHump, -1, 1)},
        {"body.belly", Number(&Species::belly, 0.3, 2)},
        {"body.blunt", Number(&Species::blunt, 0.2, 2)},
        {"body.peduncle", Number(&Species::peduncle, 0.03, 0.6)},
        {"mouth.y", Number(&Species::mouthY, -0.4, 0.4)},
        {"mouth.size", Number(&Species::mouthSize, 0.3, 2)},
        {"mouth.teeth", Flag(&Species::teeth)},
        {"color.top", Colour(&Species::top)},
        {"color.bottom", Colour(&Species::bottom)},
        {"color.outline", Colour(&Species::outline)},
        {"color.fin", Colour(&Species::fin)},
        {"eye.iris", Colour(&Species::eyeIris)},
        {"eye.size", Number(&Species::eyeSize, 0.03, 0.4)},
        {"eye.angry", Flag(&Species::angry)},
        {"pattern", Choice(&Species::pattern, {{"none", Pattern::None},
                                               {"stripes", Pattern::Stripes},
                                               {"spots", Pattern::Spots},
                                               {"band", Pattern::Band}})},
        {"pattern.color", Colour(&Species::patternColor)},
        {"pattern.count", Integer(&Species::patternCount, 1, 40)},
        {"pattern.width", Number(&Species::patternWidth, 0.01, 0.4)},
        {"pattern.edge", Flag(&Species::patternEdge)},
        {"tail.shape", Choice(&Species::tail, {{"fork", TailShape::Fork},
                                               {"round", TailShape::Round},
                                               {"lunate", TailShape::Lunate},
                                               {"truncate", TailShape::Truncate}})},
        {"tail.length", Number(&Species::tailLength, 0.05, 0.45)},
        {"tail.spread", Number(&Species::tailSpread, 0.1, 1.5)},
        {"dorsal.start", Number(&Species::dorsalStart, 0, 1)},
        {"dorsal.end", Number(&Species::dorsalEnd, 0, 1)},
        {"dorsal.height", Number(&Species::dorsalHeight, 0, 1.5)},
        {"dorsal.spiky", Flag(&Species::dorsalSpiky)},
        {"anal.height", Number(&Species::analHeight, 0, 1)},
        {"pectoral", Number(&Species::pectoral, 0, 0.8)},
        {"gills", Integer(&Species::gills, 0, 5)},
        {"lure", Flag(&Species::lure)},
        {"spines", Integer(&Species::spines, 0, 40)},
    };
    return keys;
}

}  // namespace

const char* SizeClassName(SizeClass size) {
    switch (size) {
        case SizeClass::Small: return "Small";
        case SizeClass::Normal: return "Normal";
        case SizeClass::Big: return "Big";
        case SizeClass::Monster: return "Monster";
    }
    // Reached only for a value outside the enumerators. With no default case, compilers can warn
    // when a new size class is not handled.
    return "?";
}

Species ParseSpecies(std::string_view text, std::string_view source) {
    Species s;
    // std::less<> lets the set be searched with a plain string literal, without building a
    // std::string.
    std::set<std::string, std::less<>> seen;
    int lineNo = 0;
    // Always throws, so code after a failed check may rely on the check having held, such as using
    // `it` after the lookup.
    const auto fail = [&](const std::string& what) {
        throw SpeciesError(std::string(source) + ":" + std::to_string(lineNo) + ": " + what);
    };
    while (!text.empty()) {
        ++lineNo;
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // Without a final newline the rest of the text is the last line, and removing all of it
        // ends the loop.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // '#' opens a comment at the start of a line or as "# " after a space; "#rrggbb" is a colour.
        for (std::size_t at = line.find('#'); at != std::string_view::npos; at = line.find('#', at + 1)) {
            const bool lineStart = Trim(line.substr(0, at)).empty();
            const bool spaced = at > 0 && (line[at - 1] == ' ' || line[at - 1] == '\t') &&
                                (at + 1 == line.size() || line[at + 1] == ' ' || line[at + 1] == '\t');
            if (lineStart || spaced) {
                line = line.substr(0, at);
                break;
            }
        }
        line = Trim(line);
        if (line.empty()) continue;
        // Only the first '=' splits the line; later ones stay in the value.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) fail("expected 'key = value'");
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        const auto it = Keys().find(key);
        if (it == Keys().end()) fail("unknown key '" + std::string(key) + "'");
        // The key is recorded before its value is checked, and this set also answers the search
        // for required keys below.
        if (!seen.insert(std::string(key)).second) fail("'" + std::string(key) + "' is given twice");
        if (std::string why = it->second(s, value); !why.empty())
            fail("'" + std::string(key) + "' " + why + " (got '" + std::string(value) + "')");
    }
    lineNo = 0;
    for (const char* required : {"name", "kind", "size", "index"})
        if (!seen.contains(required)) fail(std::string("'") + required + "' is missing");
    // Uses the final values, including those left at their initial setting because the file does
    // not mention them. A dorsal height of 0 skips the check, as start and end then don't matter.
    if (s.dorsalStart >= s.dorsalEnd && s.dorsalHeight > 0) fail("'dorsal.start' must lie before 'dorsal.end'");
    // Each length can be within its own range and still fail here: 0.7 and 0.25 add up to 0.95,
    // while 0.65 and 0.25 give 0.9 and pass.
    if (s.bodyLength + s.tailLength > 0.92) fail("body and tail are longer than the canvas");
    return s;
}

}  // namespace engine::fishgen
