/*
 * Decides which raster sizes a picture has, which one suits a scale and where its PNG lies, and
 * keeps the index of them. Write and Parse are the two directions of the index text. Index reads
 * that text through Resources on its first call and keeps the result in one mutex-guarded state
 * until Reset. ResourcePathOf turns a file into the kind of path the index is keyed by.
 */
#include "engine/render/PreparedArt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <cstdio>

#include "engine/core/Debug.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {

struct Loaded {
    std::mutex mutex;
    bool read = false;
    std::map<std::string, PreparedArt::Picture> index;
};

Loaded& State() {
    static auto* s = new Loaded;  // never destroyed: workers may read it during shutdown
    return *s;
}

}  // namespace

std::uint64_t PreparedArt::Hash(std::string_view bytes) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        // Goes through unsigned char because a byte above 127 in a signed char would sign-extend
        // and change the upper bits, so the hash would differ between platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::vector<int> PreparedArt::LevelsFor(int width, int height) {
    // A 1024 x 300 picture gets levels -2 to 1; 1025 x 300 stops at 0.
    const int top = std::max(width, height) <= kMaxSideForDouble ? kMaxLevel : 0;
    std::vector<int> levels;
    for (int l = kMinLevel; l <= top; ++l) levels.push_back(l);
    return levels;
}

int PreparedArt::Level(float scale, const std::vector<int>& levels) {
    // The negated test also catches NaN. Without a usable scale the answer is the declared size,
    // or the largest level if all are below 0.
    if (!(scale > 0.f) || !std::isfinite(scale)) return levels.back() >= 0 ? 0 : levels.back();
    // Ascending order makes the first match the smallest. Scale 0.55 takes -1, since 0.5 * 1.15 =
    // 0.575 covers it; 0.6 goes on to 0.
    for (const int l : levels)
        if (std::ldexp(1.f, l) * kUpscaleTolerance >= scale) return l;
    return levels.back();
}

int PreparedArt::SideAt(int declared, int level) {
    // Side 5 at level -1 is 2.5 and rounds to 3; side 1 at level -2 would round to 0 and is raised
    // to 1.
    return std::max(1, static_cast<int>(std::lround(std::ldexp(static_cast<double>(std::max(declared, 1)), level))));
}

std::string PreparedArt::FileFor(std::string_view resourcePath, int level) {
    std::string_view stem = resourcePath;
    // A dot starts the extension only if no slash follows it, so a dotted folder name is not cut.
    if (const auto dot = stem.rfind('.'); dot != std::string_view::npos && stem.find('/', dot) == std::string_view::npos)
        stem = stem.substr(0, dot);
    return "Prepared/" + std::string(stem) + "@" + std::to_string(level) + ".png";
}

std::string PreparedArt::Write(const std::map<std::string, Picture>& pictures) {
    std::string out;
    char hash[17];
    // The map iterates in path order, so equal contents give identical text.
    for (const auto& [path, p] : pictures) {
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(p.hash));
        out += path + " " + std::to_string(p.width) + " " + std::to_string(p.height) + " " + hash;
        for (const int l : p.levels) out += " " + std::to_string(l);
        out += "\n";
    }
    return out;
}

Result<std::map<std::string, PreparedArt::Picture>> PreparedArt::Parse(std::string_view text) {
    std::map<std::string, Picture> out;
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        std::vector<std::string_view> words;
        while (!line.empty()) {
            const auto space = line.find(' ');
            if (space != 0) words.push_back(line.substr(0, space));
            line = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
        }
        const auto bad = [&](const std::string& why) {
            return Fail("Prepared/index.txt line " + std::to_string(lineNumber) + ": " + why);
        };
        if (words.size() < 5) return bad("needs a path, a width, a height, a hash and at least one level");
        Picture p;
        const auto number = [](std::string_view w, auto& v, int base = 10) {
            const auto [ptr, ec] = std::from_chars(w.data(), w.data() + w.size(), v, base);
            return ec == std::errc() && ptr == w.data() + w.size();
        };
        if (!number(words[1], p.width) || !number(words[2], p.height) || p.width < 1 || p.height < 1)
            return bad("the size is not two positive whole numbers");
        if (!number(words[3], p.hash, 16)) return bad("the hash is not a hexadecimal number");
        for (std::size_t i = 4; i < words.size(); ++i) {
            int l = 0;
            if (!number(words[i], l) || l < kMinLevel || l > kMaxLevel) return bad("a level is not a whole number from -2 to 1");
            p.levels.push_back(l);
        }
        // Level needs ascending order, so the file may list levels in any order and repeat them.
        std::sort(p.levels.begin(), p.levels.end());
        p.levels.erase(std::unique(p.levels.begin(), p.levels.end()), p.levels.end());
        // A path listed twice keeps its last line.
        out[std::string(words[0])] = std::move(p);
    }
    return out;
}

const std::map<std::string, PreparedArt::Picture>& PreparedArt::Index() {
    Loaded& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.read) {
        // Set before the read, so a missing or malformed index is not tried again until Reset; the
        // map stays empty meanwhile.
        s.read = true;
        if (const auto file = Resources::FindAsset("Prepared/index.txt"))
            if (const auto text = Resources::ReadFile(*file)) {
                if (auto parsed = Parse(*text))
                    s.index = std::move(*parsed);
                else
                    Debug::LogWarning(parsed.message() + "; every picture is rasterised from its SVG");
            }
    }
    return s.index;
}

void PreparedArt::Reset() {
    Loaded& s = State();
    std::lock_guard lock(s.mutex);
    s.read = false;
    s.index.clear();
}

std::optional<std::string> PreparedArt::ResourcePathOf(const std::filesystem::path& file) {
    const std::string f = file.lexically_normal().generic_string();
    for (const auto& root : Resources::roots()) {
        std::string base = (root / "Resources").lexically_normal().generic_string();
        // The slash keeps a sibling folder such as ResourcesOld from matching. Only text is
        // compared, so a relative file does not match an absolute root.
        if (!base.ends_with('/')) base += '/';
        if (f.size() > base.size() && f.compare(0, base.size(), base) == 0) return f.substr(base.size());
    }
    return std::nullopt;
}

}  // namespace engine
