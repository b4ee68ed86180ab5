/*
 * Scans SVG text by hand, without building a tree, and returns the first problem as a message, or
 * an empty string when there is none. CheckSvg walks the bytes once with a single cursor, keeping
 * a stack of open elements and gathering ids, references and the root's attributes, which are
 * judged after the walk. CheckGameCanDraw is a second, looser scan over element names, attributes
 * and gradient values. It gives up quietly on broken markup, so CheckSvg has to vouch for the text
 * first.
 */
#include "SvgCheck.h"

#include <charconv>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace finbite_test {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Everything but white space and markup delimiters counts, so xlink:href is read as one name, and
// bytes outside ASCII are accepted too.
bool IsNameChar(char c) { return !IsSpace(c) && c != '=' && c != '>' && c != '/' && c != '<' && c != '"' && c != '\''; }

// Numbers of a viewBox or a length; false when one is malformed.
bool Numbers(std::string_view s, std::vector<double>& out) {
    // Works on a copy with commas turned into blanks, so "0,0,64 32" splits into four words. Blank
    // input succeeds with no numbers, which is why callers check the count.
    std::string text(s);
    for (char& c : text)
        if (c == ',') c = ' ';
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        double v = 0;
        // from_chars ignores the locale and stops at the first character it cannot use; what is
        // left must be empty or exactly "px". So 64 and 64px pass, while 64pt and 100% fail.
        const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
        if (ec != std::errc() || (end != word.data() + word.size() && std::string_view(end) != "px")) return false;
        out.push_back(v);
    }
    return true;
}

}  // namespace

std::string CheckSvg(std::string_view t) {
    std::size_t i = 0;
    // Captures i by reference, so a message gives the cursor's position at the moment of failure,
    // which can lie past the start of the faulty tag.
    const auto at = [&](const std::string& what) { return what + " at byte " + std::to_string(i); };
    std::vector<std::string> open;
    std::set<std::string> ids;
    std::vector<std::string> refs;
    bool sawRoot = false, rootClosed = false;
    std::map<std::string, std::string> rootAttrs;

    // Steps over a UTF-8 byte order mark, which would otherwise count as text outside the root.
    if (t.starts_with("\xEF\xBB\xBF")) i = 3;
    while (i < t.size()) {
        if (t[i] != '<') {
            if (t[i] == '&') {
                // A ';' must follow within 10 bytes; in "&amp;" it is 4 bytes on. The entity's
                // name is not looked up.
                const std::size_t semi = t.find(';', i);
                if (semi == std::string_view::npos || semi - i > 10) return at("bare '&'");
            } else if (!IsSpace(t[i]) && (open.empty())) {
                return at("text outside the root element");
            }
            ++i;
            continue;
        }
        // Must be tested before the "<!" case, which matches comments too and would end one at its
        // first '>'. The search starts 4 bytes on so that the opening dashes cannot double as the
        // closing ones.
        if (t.substr(i).starts_with("<!--")) {
            const std::size_t end = t.find("-->", i + 4);
            if (end == std::string_view::npos) return at("unclosed comment");
            i = end + 3;
            continue;
        }
        if (t.substr(i).starts_with("<?")) {
            const std::size_t end = t.find("?>", i + 2);
            if (end == std::string_view::npos) return at("unclosed processing instruction");
            i = end + 2;
            continue;
        }
        if (t.substr(i).starts_with("<!")) {
            // A CDATA section also begins with "<!", so one inside the root is refused here as
            // well.
            if (sawRoot) return at("doctype inside the document");
            const std::size_t end = t.find('>', i);
            if (end == std::string_view::npos) return at("unclosed doctype");
            i = end + 1;
            continue;
        }
        if (t.substr(i).starts_with("</")) {
            i += 2;
            const std::size_t start = i;
            while (i < t.size() && IsNameChar(t[i])) ++i;
            const std::string name(t.substr(start, i - start));
            while (i < t.size() && IsSpace(t[i])) ++i;
            if (i >= t.size() || t[i] != '>') return at("malformed end tag </" + name + ">");
            if (open.empty() || open.back() != name)
                return at("</" + name + "> closes " + (open.empty() ? std::string("nothing") : "<" + open.back() + ">"));
            open.pop_back();
            if (open.empty()) rootClosed = true;
            ++i;
            continue;
        }
        // A start tag.
        ++i;
        const std::size_t start = i;
        while (i < t.size() && IsNameChar(t[i])) ++i;
        const std::string name(t.substr(start, i - start));
        if (name.empty()) return at("'<' without an element name");
        if (rootClosed) return at("second root element <" + name + ">");
        const bool isRoot = !sawRoot;
        if (isRoot && name != "svg") return at("root element is <" + name + ">, not <svg>");
        sawRoot = true;
        std::set<std::string> attrs;
        bool selfClosed = false;
        for (;;) {
            while (i < t.size() && IsSpace(t[i])) ++i;
            if (i >= t.size()) return at("unclosed tag <" + name + ">");
            if (t[i] == '>') {
                ++i;
                break;
            }
            if (t.substr(i).starts_with("/>")) {
                i += 2;
                selfClosed = true;
                break;
            }
            const std::size_t a = i;
            while (i < t.size() && IsNameChar(t[i])) ++i;
            const std::string attr(t.substr(a, i - a));
            if (attr.empty()) return at("malformed attribute in <" + name + ">");
            while (i < t.size() && IsSpace(t[i])) ++i;
            if (i >= t.size() || t[i] != '=') return at("attribute '" + attr + "' has no value");
            ++i;
            while (i < t.size() && IsSpace(t[i])) ++i;
            if (i >= t.size() || (t[i] != '"' && t[i] != '\'')) return at("attribute '" + attr + "' is not quoted");
            // The value runs to the next quote of the same kind, so the other kind and '>' may
            // stand inside it.
            const char q = t[i++];
            const std::size_t end = t.find(q, i);
            if (end == std::string_view::npos) return at("unterminated value of '" + attr + "'");
            const std::string value(t.substr(i, end - i));
            if (value.find('<') != std::string::npos) return at("'<' inside the value of '" + attr + "'");
            i = end + 1;
            if (!attrs.insert(attr).second) return at("attribute '" + attr + "' given twice in <" + name + ">");
            if (isRoot) rootAttrs[attr] = value;
            if (attr == "id") ids.insert(value);
            if ((attr == "href" || attr == "xlink:href") && value.starts_with("#")) refs.push_back(value.substr(1));
            // One value can hold several references. In "url(#sea)" with u at 0 the bracket closes
            // at 8, so the name is the 3 characters from 5 on, "sea".
            for (std::size_t u = value.find("url(#"); u != std::string::npos; u = value.find("url(#", u + 1)) {
                const std::size_t close = value.find(')', u);
                if (close == std::string::npos) return at("unclosed url( in '" + attr + "'");
                refs.push_back(value.substr(u + 5, close - u - 5));
            }
        }
        // A self-closing element has no end tag to pop it, so it stays off the stack; a
        // self-closing root counts as closed at once.
        if (!selfClosed) open.push_back(name);
        else if (isRoot) rootClosed = true;
    }
    if (!sawRoot) return "no root element";
    if (!open.empty()) return "<" + open.back() + "> is never closed";

    std::vector<double> w, h, box;
    // Written as !(x > 0) so that a NaN, which from_chars accepts, is refused along with zero and
    // negative sizes.
    if (!rootAttrs.contains("width") || !Numbers(rootAttrs["width"], w) || w.size() != 1 || !(w[0] > 0))
        return "root <svg> needs a positive width";
    if (!rootAttrs.contains("height") || !Numbers(rootAttrs["height"], h) || h.size() != 1 || !(h[0] > 0))
        return "root <svg> needs a positive height";
    if (!rootAttrs.contains("viewBox") || !Numbers(rootAttrs["viewBox"], box) || box.size() != 4 || !(box[2] > 0) ||
        !(box[3] > 0))
        return "root <svg> needs a viewBox of four numbers with a positive size";
    for (const std::string& r : refs)
        if (!ids.contains(r)) return "reference to '#" + r + "', which no element has as its id";
    return "";
}

std::string CheckGameCanDraw(std::string_view t) {
    static const std::set<std::string, std::less<>> kDropped = {"clipPath", "mask",  "filter", "use",   "style",
                                                                "text",     "tspan", "textPath", "pattern", "symbol",
                                                                "image",    "foreignObject"};
    static const std::set<std::string, std::less<>> kGradientEnds = {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"};
    for (std::size_t i = t.find('<'); i != std::string_view::npos; i = t.find('<', i + 1)) {
        const std::string_view rest = t.substr(i);
        if (rest.starts_with("<!--")) {
            // The loop must end when no "-->" is found: npos + 1 wraps to 0, and the search would
            // start over from the beginning, again and again.
            i = t.find("-->", i);
            if (i == std::string_view::npos) break;
            continue;
        }
        if (rest.starts_with("</") || rest.starts_with("<?") || rest.starts_with("<!")) continue;
        std::size_t j = i + 1;
        while (j < t.size() && IsNameChar(t[j])) ++j;
        const std::string name(t.substr(i + 1, j - i - 1));
        const std::string where = " at byte " + std::to_string(i);
        if (kDropped.contains(name)) return "<" + name + "> is not drawn by the game" + where;
        std::map<std::string, std::string> attrs;
        while (j < t.size() && t[j] != '>') {
            while (j < t.size() && (IsSpace(t[j]) || t[j] == '/')) ++j;
            const std::size_t a = j;
            while (j < t.size() && IsNameChar(t[j])) ++j;
            if (j == a) break;
            const std::string attr(t.substr(a, j - a));
            const std::size_t open = t.find_first_of("\"'", j);
            if (open == std::string_view::npos) break;
            const std::size_t close = t.find(t[open], open + 1);
            if (close == std::string_view::npos) break;
            attrs[attr] = std::string(t.substr(open + 1, close - open - 1));
            j = close + 1;
        }
        for (const char* dropped : {"clip-path", "mask", "filter"})
            if (attrs.contains(dropped)) return std::string("'") + dropped + "' on <" + name + "> is ignored by the game" + where;
        // Other elements may use bare numbers in the same attributes, as a circle does with cx and
        // r.
        if (name != "linearGradient" && name != "radialGradient") continue;
        if (attrs.contains("gradientUnits") && attrs["gradientUnits"] == "userSpaceOnUse") continue;
        // The map is sorted by name, so of several offenders cx is reported before r, whatever
        // their order in the tag. x2="1" fails, x2="100%" passes, and an end left out is not
        // reported.
        for (const auto& [attr, value] : attrs)
            if (kGradientEnds.contains(attr) && !value.ends_with('%'))
                return attr + "=\"" + value + "\" in <" + name + "> is not a percentage" + where;
    }
    return "";
}

}  // namespace finbite_test
