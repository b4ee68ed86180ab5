/*
 * Turns a path into a shared sprite by finding its file and working out the image's pixel size.
 * Load asks the mutex-guarded cache first, then calls Resolve for the file and ReadImageSize for
 * the size, and takes the lock again to store the result. ReadImageSize picks ReadPng or ReadSvg
 * from the content. For an SVG, ParseSvgRoot collects the raw attribute text, Length and
 * ViewBoxSize turn it into numbers, and ReadSvg combines them. Parsing errors travel up as failed
 * Results until Load logs them and returns null, and reading a sprite from JSON goes through Load
 * as well.
 */
#include "engine/render/Sprite.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/NumberText.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {

constexpr double kMaxSide = 2147483647.0;  // the largest side a PNG may declare

// ---- PNG ----------------------------------------------------------------------------------------

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Each byte is widened to 32 unsigned bits before its shift, so a first byte of 0x80 or more
// cannot overflow a signed int. The bytes 00 00 01 00 give 256.
std::uint32_t BigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

// Relies on the caller having matched the signature in bytes 0 to 7. After it come the chunk
// length at 8, the type at 12, the width at 16 and the height at 20, so 24 bytes are enough.
Result<glm::ivec2> ReadPng(const std::string& head) {
    // The signature, then the IHDR chunk: length, type, width, height (big-endian).
    if (head.size() < 24) return Fail("PNG file too short for its header");
    const auto* p = reinterpret_cast<const unsigned char*>(head.data());
    if (std::memcmp(p + 12, "IHDR", 4) != 0) return Fail("PNG file does not start with an IHDR chunk");
    // The length counts the chunk's data alone, without its type or checksum, and an IHDR carries
    // 13 bytes of it.
    if (BigEndian32(p + 8) < 13) return Fail("PNG IHDR chunk too short");
    const std::uint32_t w = BigEndian32(p + 16), h = BigEndian32(p + 20);
    // Checked while the values are still unsigned: a larger one would not fit the int it is cast
    // to below.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        return Fail("PNG declares a size of " + std::to_string(w) + " x " + std::to_string(h));
    return glm::ivec2(static_cast<int>(w), static_cast<int>(h));
}

// ---- SVG ----------------------------------------------------------------------------------------

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Returns a narrower view of the same characters, so the result lives no longer than the text
// behind it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// A number at the start of `s`; `s` is left at what follows it.
std::optional<double> TakeNumber(std::string_view& s) {
    const std::size_t plus = !s.empty() && s.front() == '+' ? 1 : 0;  // the parse takes no leading plus
    const auto parsed = ParseLeadingDouble(s.substr(plus));
    // On failure `s` is left untouched, since the prefix is removed only after this check.
    // Infinities and NaN count as failures too, which keeps them out of the size arithmetic.
    if (!parsed || !std::isfinite(parsed->value)) return std::nullopt;
    s.remove_prefix(plus + parsed->length);
    return parsed->value;
}

// A width or height in pixels, or nothing when it is missing, relative (%, em, ex) or not positive.
std::optional<double> Length(std::optional<std::string_view> attribute) {
    if (!attribute) return std::nullopt;
    std::string_view s = Trim(*attribute);
    const std::optional<double> v = TakeNumber(s);
    if (!v || *v <= 0.0) return std::nullopt;
    // CSS absolute units at 96 pixels per inch.
    static constexpr std::pair<std::string_view, double> kUnits[] = {
        {"", 1.0}, {"px", 1.0}, {"in", 96.0}, {"cm", 96.0 / 2.54}, {"mm", 96.0 / 25.4}, {"pt", 96.0 / 72.0}, {"pc", 16.0},
    };
    // Trimmed again so that a space between number and unit is accepted. The comparison is
    // case-sensitive: "PX" is refused.
    s = Trim(s);
    for (const auto& [unit, factor] : kUnits)
        if (s == unit) return *v * factor;
    return std::nullopt;
}

// The width and height of a viewBox ("min-x min-y width height", separated by spaces and/or commas).
std::optional<std::pair<double, double>> ViewBoxSize(std::optional<std::string_view> attribute) {
    if (!attribute) return std::nullopt;
    std::string_view s = *attribute;
    double v[4];
    // Commas are skipped only from the second number on, so a leading comma makes the parse fail,
    // whereas several commas between two numbers pass as one separator.
    for (int i = 0; i < 4; ++i) {
        while (!s.empty() && (IsSpace(s.front()) || (i > 0 && s.front() == ','))) s.remove_prefix(1);
        const std::optional<double> n = TakeNumber(s);
        if (!n) return std::nullopt;
        v[i] = *n;
    }
    // The two minimums may be anything finite and are dropped; "0 0 200 100" yields 200 and 100. A
    // fifth value or other trailing text rejects the whole attribute.
    if (!Trim(s).empty() || v[2] <= 0.0 || v[3] <= 0.0) return std::nullopt;
    return std::pair{v[2], v[3]};
}

// An empty optional means the attribute was absent. The text is kept raw, and the views are valid
// only while the parsed text lives.
struct SvgRoot {
    std::optional<std::string_view> width, height, viewBox;
};

// Finds the root element past the prolog (declaration, comments, processing instructions, doctype)
// and reads its attributes. The views point into `text`.
Result<SvgRoot> ParseSvgRoot(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte order mark
    std::size_t i = 0;
    // Moves `i` just past the next `end` at or after it; when there is none, `i` stays where it
    // was and the caller reports the unclosed construct.
    const auto skipPast = [&](std::string_view end) {
        const std::size_t at = text.find(end, i);
        if (at == std::string_view::npos) return false;
        i = at + end.size();
        return true;
    };
    for (;;) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        const std::string_view rest = text.substr(i);
        if (rest.empty()) return Fail("SVG file has no root element");
        if (rest.front() != '<') return Fail("SVG file has text before its root element");
        if (rest.starts_with("<?")) {
            if (!skipPast("?>")) return Fail("SVG file has an unclosed processing instruction");
        } else if (rest.starts_with("<!--")) {
            if (!skipPast("-->")) return Fail("SVG file has an unclosed comment");
        } else if (rest.starts_with("<!")) {
            // A doctype, possibly with an internal subset in brackets that may hold '>'.
            const std::size_t close = rest.find('>'), open = rest.find('[');
            // In a doctype such as [<!ENTITY a "b">] the first '>' lies inside the brackets. When
            // '[' comes before that '>', the scan passes ']' first, so that the next '>' found is
            // the doctype's own. Both positions are relative to `rest` and are only compared with
            // each other.
            if (open != std::string_view::npos && open < close && !skipPast("]")) return Fail("SVG doctype is not closed");
            if (!skipPast(">")) return Fail("SVG doctype is not closed");
        } else {
            break;
        }
    }
    ++i;  // past '<'
    const std::size_t nameStart = i;
    while (i < text.size() && !IsSpace(text[i]) && text[i] != '>' && text[i] != '/') ++i;
    std::string_view name = text.substr(nameStart, i - nameStart);
    // A namespace prefix is dropped, so <svg:svg> is accepted like <svg>.
    if (const auto colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    if (name != "svg") return Fail("root element is <" + std::string(name) + ">, not <svg>");

    SvgRoot root;
    for (;;) {
        while (i < text.size() && IsSpace(text[i])) ++i;
        if (i >= text.size()) return Fail("SVG root element is not closed");
        // Stops at the end of the opening tag, so the drawing itself is not parsed and may be cut
        // off by the header limit.
        if (text[i] == '>' || text[i] == '/') return root;
        const std::size_t attrStart = i;
        while (i < text.size() && !IsSpace(text[i]) && text[i] != '=' && text[i] != '>' && text[i] != '/') ++i;
        const std::string_view attr = text.substr(attrStart, i - attrStart);
        while (i < text.size() && IsSpace(text[i])) ++i;
        if (i >= text.size() || text[i] != '=') return Fail("SVG attribute '" + std::string(attr) + "' has no value");
        ++i;
        while (i < text.size() && IsSpace(text[i])) ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return Fail("SVG attribute '" + std::string(attr) + "' is not quoted");
        // The value ends at the same kind of quote that opened it; the other kind may appear
        // inside.
        const char quote = text[i++];
        const std::size_t end = text.find(quote, i);
        if (end == std::string_view::npos) return Fail("SVG attribute '" + std::string(attr) + "' is not closed");
        const std::string_view value = text.substr(i, end - i);
        i = end + 1;
        // Other attributes are skipped, though they must still be well formed. If a name is
        // repeated, the last value wins.
        if (attr == "width") root.width = value;
        else if (attr == "height") root.height = value;
        else if (attr == "viewBox") root.viewBox = value;
    }
}

// Uses width and height when both are usable, and otherwise fills the gap from the viewBox. With a
// width of 50, no height and a viewBox of 200 by 100, the height becomes 50 * 100 / 200 = 25.
Result<glm::ivec2> ReadSvg(const std::string& text) {
    Result<SvgRoot> root = ParseSvgRoot(text);
    if (!root) return std::move(root).error();
    std::optional<double> w = Length(root->width), h = Length(root->height);
    if (!w || !h) {
        const auto box = ViewBoxSize(root->viewBox);
        if (!box) {
            if (!w && !h) return Fail("SVG has neither a usable width and height nor a viewBox");
            return Fail(std::string("SVG has no usable ") + (w ? "height" : "width") + " and no viewBox");
        }
        if (w) h = *w * box->second / box->first;
        else if (h) w = *h * box->first / box->second;
        else {
            w = box->first;
            h = box->second;
        }
    }
    // Tested before rounding, because a product or ratio above can overflow to infinity, and the
    // conversion to int needs a value in range.
    if (!std::isfinite(*w) || !std::isfinite(*h) || *w > kMaxSide || *h > kMaxSide) return Fail("SVG size is too large");
    // A rasteriser draws it at whole pixels; never less than one.
    return glm::ivec2(std::max(1, static_cast<int>(std::lround(*w))), std::max(1, static_cast<int>(std::lround(*h))));
}

// ---- cache --------------------------------------------------------------------------------------

struct Cache {
    // Guards `sprites`; hold it for any lookup, insertion or clearing.
    std::mutex mutex;
    // Keyed by the path exactly as requested, so "Fish" and "Fish.png" are separate entries even
    // if they lead to one file. The transparent comparator allows lookup by string_view without
    // building a string.
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites;
};

Cache& TheCache() {
    static auto* c = new Cache;  // never destroyed: sprites may be released during shutdown
    return *c;
}

// Tries Resources first, then takes the path as an ordinary file path, which must have an
// extension. A safe relative path that Resources does not find still gets the second try.
std::optional<std::filesystem::path> Resolve(std::string_view path) {
    if (Resources::IsSafeRelative(path)) {
        if (auto found = Resources::Find(path, {".png", ".svg", ""})) return found;
    }
    std::error_code ec;
    const std::filesystem::path file(path);
    // With the error code passed in, a file system error makes this test false instead of
    // throwing.
    if (!path.empty() && file.has_extension() && std::filesystem::is_regular_file(file, ec)) return file;
    return std::nullopt;
}

// The SVG root may follow a long comment or doctype; past this much it is not worth looking.
constexpr std::size_t kMaxHeader = 1 << 20;

}  // namespace

Sprite::Sprite(std::string name, std::filesystem::path file, int textureWidth, int textureHeight,
               std::optional<Rect> rect, glm::vec2 pivot, float pixelsPerUnit)
    : _name(std::move(name)),
      _file(std::move(file)),
      _textureWidth(std::max(0, textureWidth)),
      _textureHeight(std::max(0, textureHeight)),
      _pivot(pivot),
      _pixelsPerUnit(pixelsPerUnit) {
    // Written as a negated test so that NaN, which fails the comparison, is replaced as well.
    if (!(std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0.f)) {
        Debug::LogWarning("Sprite '" + _name + "': pixels per unit must be positive; using 100");
        _pixelsPerUnit = kDefaultPixelsPerUnit;
    }
    if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y)) {
        Debug::LogWarning("Sprite '" + _name + "': the pivot is not a finite point; using the centre");
        _pivot = {0.5f, 0.5f};
    }
    if (rect) {
        // Clipped to the sheet, so the sprite never claims pixels the image does not have.
        const auto tw = static_cast<float>(_textureWidth), th = static_cast<float>(_textureHeight);
        // std::clamp needs lo <= hi. That holds because the left and bottom edges are clipped to
        // the sheet first and then serve as lower bounds for the right and top edges. A value that
        // is not finite becomes the lower bound.
        const auto clip = [](float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; };
        Rect r;
        r.x = clip(rect->x, 0.f, tw);
        r.y = clip(rect->y, 0.f, th);
        // The far edge is clipped, not the width. On a sheet 100 wide, x = 80 and width 50 give an
        // edge of 130, clipped to 100, so the width is 20. A negative width ends up as 0.
        r.width = clip(rect->x + rect->width, r.x, tw) - r.x;
        r.height = clip(rect->y + rect->height, r.y, th) - r.y;
        _rect = r;
    }
}

// The rectangle is measured on the whole sheet, even when this sprite is itself a slice. The new
// sprite keeps the pixels per unit but gets no load path and is not cached, so it is written to
// JSON as null.
std::shared_ptr<const Sprite> Sprite::Slice(std::string name, Rect rect, glm::vec2 pivot) const {
    return std::make_shared<const Sprite>(std::move(name), _file, _textureWidth, _textureHeight, rect, pivot,
                                          _pixelsPerUnit);
}

Result<glm::ivec2> Sprite::ReadImageSize(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return Fail("cannot read " + file.string() + ": " + ec.message());
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail("cannot open " + file.string());
    std::string head(static_cast<std::size_t>(std::min<std::uintmax_t>(size, kMaxHeader)), '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    // The read may deliver less than asked for, for example when the file shrank after its size
    // was taken; the unread zero bytes are cut off.
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.size() >= 8 && std::memcmp(head.data(), kPngSignature, 8) == 0) return ReadPng(head);
    // A cheap filter before the real parse. ":svg" lets a prefixed root through, and ParseSvgRoot
    // decides whether the root element really is svg.
    if (head.find("<svg") != std::string::npos || head.find(":svg") != std::string::npos) return ReadSvg(head);
    return Fail("neither a PNG nor an SVG file");
}

std::shared_ptr<const Sprite> Sprite::Load(std::string_view path) {
    Cache& cache = TheCache();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.sprites.find(path); it != cache.sprites.end()) return it->second;
    }
    // Read outside the lock so a slow disk does not hold up other threads' cache hits.
    const std::optional<std::filesystem::path> file = Resolve(path);
    if (!file) {
        Debug::Log("Sprite: no image file for '" + std::string(path) + "'");
        return nullptr;
    }
    Result<glm::ivec2> size = ReadImageSize(*file);
    if (!size) {
        Debug::Log("Sprite: cannot load '" + std::string(path) + "': " + size.message());
        return nullptr;
    }
    // Held as non-const for a moment so that the load path can be set before the sprite is shared
    // with other threads.
    auto sprite = std::make_shared<Sprite>(file->stem().string(), *file, size->x, size->y);
    sprite->_loadPath = std::string(path);
    std::lock_guard lock(cache.mutex);
    // Another thread may have loaded the same path meanwhile; keep the first so every holder shares it.
    return cache.sprites.emplace(std::string(path), std::move(sprite)).first->second;
}

// The next Load of a path reads the disk again and returns a new object, distinct from one still
// held from before.
void Sprite::ClearCache() {
    Cache& cache = TheCache();
    std::lock_guard lock(cache.mutex);
    cache.sprites.clear();
}

Result<void> ValueTraits<std::shared_ptr<const Sprite>>::FromJson(const json& j, std::shared_ptr<const Sprite>& out,
                                                                 RefResolver&) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
        out.reset();
        return {};
    }
    if (!j.is_string()) return detail::Expected("Sprite (a path)", j);
    const std::string& path = j.get_ref<const std::string&>();
    // Loaded into a local first, so that a failure leaves `out` unchanged.
    std::shared_ptr<const Sprite> loaded = Sprite::Load(path);
    if (!loaded) return Fail("no sprite could be loaded from '" + path + "'");
    out = std::move(loaded);
    return {};
}

}  // namespace engine
