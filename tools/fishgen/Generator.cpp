/*
 * Reads species descriptions from a folder, turns each into SVG frames plus one JSON file held in
 * memory, and brings a Resources folder on disk into line with them. LoadSpeciesFolder returns
 * what RenderAll takes, and RenderAll returns what Write takes. Render and AnimationJson each
 * build frame names as base, '_' and frame index, so the two must change together. Write treats
 * its list as the complete output, so passing only some species deletes the files of the others.
 */
#include "tools/fishgen/Generator.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tools/fishgen/AnimationSet.h"
#include "tools/fishgen/FishPainter.h"

namespace engine::fishgen {

namespace {

// Adds no escapes, so the text must hold no quotes, backslashes or control characters; species
// names meet this through the name check in ParseSpecies.
std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string AnimationJson(const std::vector<AnimationState>& states, const std::string& frameFolder) {
    // The first state becomes the default, so `states` must not be empty.
    std::string j = "{\n  \"default\": " + Quote(states.front().name) + ",\n  \"states\": [\n";
    for (std::size_t i = 0; i < states.size(); ++i) {
        const AnimationState& st = states[i];
        j += "    { \"name\": " + Quote(st.name) + ", \"fps\": " + std::to_string(st.fps) +
             ", \"loop\": " + (st.loop ? "true" : "false");
        // An unset `next` leaves the key out, while a set but empty one is written as null.
        // Looping states never get the key.
        if (!st.loop && st.next) j += ", \"next\": " + (st.next->empty() ? std::string("null") : Quote(*st.next));
        j += ",\n      \"frames\": [";
        for (std::size_t f = 0; f < st.frames.size(); ++f)
            j += (f ? ", " : "") + Quote(frameFolder + st.base + "_" + std::to_string(f) + ".svg");
        j += "] }";
        // JSON allows no trailing comma, so the last state gets only the newline.
        j += i + 1 < states.size() ? ",\n" : "\n";
    }
    j += "  ]\n}\n";
    return j;
}

// Binary mode keeps line endings as they are, which the byte comparison in Write depends on. A
// file that cannot be opened yields an empty string.
std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

std::vector<Species> Generator::LoadSpeciesFolder(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".fish") files.push_back(entry.path());
    if (ec) throw SpeciesError("cannot read species folder " + dir.string() + ": " + ec.message());
    // Directory order is unspecified; sorting fixes the order of the result and which of two
    // clashing files gets the blame.
    std::sort(files.begin(), files.end());

    std::vector<Species> all;
    std::map<std::string, std::string> names;
    std::map<std::pair<bool, int>, std::string> indices;
    for (const auto& file : files) {
        Species s = ParseSpecies(ReadAll(file), file.filename().string());
        const std::string where = file.filename().string();
        // emplace keeps the existing entry on a clash, so it->second still names the file that
        // came first.
        if (auto [it, fresh] = names.emplace(s.name, where); !fresh)
            throw SpeciesError(where + ": name '" + s.name + "' is already used by " + it->second);
        // The game tells fish apart by their index, and skins by theirs.
        if (auto [it, fresh] = indices.emplace(std::pair(s.kind == Kind::Player, s.index), where); !fresh)
            throw SpeciesError(where + ": index " + std::to_string(s.index) + " is already used by " + it->second);
        all.push_back(std::move(s));
    }
    return all;
}

std::string Generator::AnimationPath(const Species& species) {
    // The "../../" prefix in Render relies on this path being exactly two folders deep: for a fish
    // named Cod, Animations/Fish/Cod.json reaches its frames through ../../Sprites/Fish/Cod/.
    return std::string(species.kind == Kind::Player ? "Animations/Player/" : "Animations/Fish/") + species.name + ".json";
}

std::string Generator::SpriteFolder(const Species& species) { return "Sprites/Fish/" + species.name; }

std::vector<GeneratedFile> Generator::Render(const Species& species) {
    const FishPainter painter(species);
    const std::vector<AnimationState> states = BuildAnimationSet(species);
    std::vector<GeneratedFile> files;
    for (const AnimationState& st : states)
        for (std::size_t f = 0; f < st.frames.size(); ++f)
            files.push_back({SpriteFolder(species) + "/" + st.base + "_" + std::to_string(f) + ".svg",
                             painter.Paint(st.frames[f])});
    // Frame paths are relative to the data file's folder, two levels below Resources.
    files.push_back({AnimationPath(species), AnimationJson(states, "../../" + SpriteFolder(species) + "/")});
    return files;
}

std::vector<GeneratedFile> Generator::RenderAll(const std::vector<Species>& species) {
    std::vector<GeneratedFile> all;
    for (const Species& s : species) {
        std::vector<GeneratedFile> one = Render(s);
        all.insert(all.end(), std::make_move_iterator(one.begin()), std::make_move_iterator(one.end()));
    }
    return all;
}

void Generator::Write(const std::vector<GeneratedFile>& files, const std::filesystem::path& resources) {
    std::set<std::filesystem::path> wanted;
    for (const GeneratedFile& f : files) {
        const std::filesystem::path target = (resources / f.path).lexically_normal();
        // Recorded before the unchanged check below, or files that are skipped would count as
        // stale and be removed.
        wanted.insert(target);
        std::error_code ec;
        if (std::filesystem::exists(target, ec) && ReadAll(target) == f.content) continue;
        // An error here is not checked on its own: without the folder the stream fails to open,
        // and the check after close throws.
        std::filesystem::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << f.content;
        // Closing flushes the buffer, so a late failure such as a full disk shows up in the check
        // that follows.
        out.close();
        if (!out) throw std::runtime_error("cannot write " + target.string());
    }
    // Stale outputs (a renamed species, a state with fewer frames) would otherwise linger in the build.
    for (const char* folder : {"Sprites/Fish", "Animations/Fish", "Animations/Player"}) {
        std::error_code ec;
        const std::filesystem::path root = resources / folder;
        if (!std::filesystem::is_directory(root, ec)) continue;
        // Paths are collected first because deleting entries while the recursive iterator walks
        // them could disturb the walk.
        std::vector<std::filesystem::path> stale;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
            const auto ext = entry.path().extension();
            if (entry.is_regular_file() && (ext == ".svg" || ext == ".json") &&
                !wanted.contains(entry.path().lexically_normal()))
                stale.push_back(entry.path());
        }
        for (const auto& p : stale) std::filesystem::remove(p, ec);
    }
}

}  // namespace engine::fishgen
