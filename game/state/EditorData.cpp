/*
 * Keeps one text per stage in memory and moves the texts between a line-based data file, the saved
 * store and the reflection layer. The shared instance is created on demand and initialised from
 * the stored count, then from the file, whose own count line replaces the stored one when it is
 * accepted. Loading splits the file into lines and fills StagesText by position; saving goes the
 * other way through BuildDataText and replaces the file through a temporary one. _totalStage
 * decides how many texts are saved, while StagesText may be longer, or shorter when assigned
 * directly, so the savers check each index.
 */
#include "game/state/EditorData.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/core/Reflection.h"
#include "engine/scene/Resources.h"
#include "engine/store/Prefs.h"
#include "game/state/EditorDefine.h"

namespace game {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTextsTag = "StagesText";
constexpr std::string_view kCountTag = "totalStage";
constexpr std::string_view kLineEnd = "\r\n";

std::string_view Trim(std::string_view s) {
    constexpr std::string_view space = " \t\r\n\v\f";
    const auto first = s.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(space);
    return s.substr(first, last - first + 1);
}

// Every piece between separators, empty ones included.
std::vector<std::string_view> SplitAll(std::string_view s, char sep) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        const auto at = s.find(sep, start);
        if (at == std::string_view::npos) {
            // The rest after the last separator is a piece too, so "a;" gives "a" and "" and an
            // empty input gives one empty piece. The result is never empty, which lets loadText
            // call back() on it.
            pieces.push_back(s.substr(start));
            return pieces;
        }
        pieces.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

// True when `parent` is `root` or lies under it, after following links.
bool StaysInside(const fs::path& root, const fs::path& parent) {
    std::error_code ec;
    const fs::path r = fs::weakly_canonical(root, ec);
    if (ec) return false;
    const fs::path p = fs::weakly_canonical(parent, ec);
    if (ec) return false;
    // With root /a/assets, /a/assets/Resources gives "Resources" and passes, the root itself gives
    // "." and passes, and /a/other gives "../other" and fails. An empty result means that the
    // paths share no common base.
    const fs::path rel = p.lexically_relative(r);
    return !rel.empty() && *rel.begin() != "..";
}

// Writes `text` to a file beside `target`, then moves it over `target`.
bool ReplaceFile(const fs::path& target, const std::string& text) {
    // The temporary file sits in the target's own folder, so the rename stays on one file system
    // and does not need to copy data.
    fs::path temp = target;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Buffered data may fail to reach the disk only now, so the stream is checked after the
        // flush. The enclosing block closes the file before the rename, which Windows can refuse
        // while it is open.
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    return true;
}

}  // namespace

EditorData& EditorData::getInstance() {
    if (!_instance) {
        // Stored before init runs, which is harmless because init works on its own object and does
        // not call getInstance.
        _instance = std::make_unique<EditorData>();
        _instance->init();
    }
    return *_instance;
}

void EditorData::ResetInstance() { _instance.reset(); }

bool EditorData::IsAuthoring() { return _authoring; }
void EditorData::SetAuthoring(bool authoring) { _authoring = authoring; }

void EditorData::SetTotalStage(int n) {
    if (n < 0) n = 0;
    if (n > kMaxStages) {
        engine::Debug::LogWarning("stage text data: a count of " + std::to_string(n) + " stages is more than " +
                                  std::to_string(kMaxStages) + "; kept " + std::to_string(_totalStage));
        return;
    }
    // Grown to n entries, not by n minus the old count: texts loaded before the count must not push the
    // list past it.
    if (StagesText.size() < static_cast<std::size_t>(n)) StagesText.resize(static_cast<std::size_t>(n));
    _totalStage = n;
}

void EditorData::init() {
    StagesText.clear();
    // Zeroed first because SetTotalStage keeps the current count when it refuses a number: a
    // stored count above kMaxStages then leaves 0, not the count from before init.
    _totalStage = 0;
    SetTotalStage(engine::Prefs::GetInt(EditorDefine::KEY_TOTAL_STAGE, 0));
    loadData();
}

bool EditorData::loadData() {
    const auto text = engine::Resources::LoadText("data");
    if (!text) return false;
    loadText(*text);
    return true;
}

void EditorData::loadText(std::string_view all) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";  // left by some text editors
    // A mark left in place would hide the tag of the first line, and that line would be skipped as
    // unknown.
    if (all.starts_with(bom)) all.remove_prefix(bom.size());

    // Lines end with "\r\n" as written, but a file saved by another editor may end them with "\n" or
    // with "\r" alone; texts hold no line breaks, so any of them ends a line.
    std::vector<std::string_view> lines;
    // "a\r\nb" is cut at "\n" into "a\r" and "b", then at "\r" into "a", "" and "b"; the empty
    // piece is dropped. The lines are views into the caller's text, which is why texts are copied
    // into strings below.
    for (std::string_view piece : SplitAll(all, '\n'))
        for (std::string_view line : SplitAll(piece, '\r'))
            if (!line.empty()) lines.push_back(line);

    bool counted = false;
    std::size_t textsRead = 0;
    for (std::string_view line : lines) {
        if (line.starts_with(kCountTag)) {
            std::string_view rest = Trim(line.substr(kCountTag.size()));
            if (rest.starts_with(';')) rest = Trim(rest.substr(1));
            int n = 0;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
            // from_chars stops at the first character that is no digit, so the end check rejects
            // "12x". A number too large for int sets ec, and an empty rest is no count either.
            if (ec != std::errc() || end != rest.data() + rest.size() || rest.empty() || n < 0) {
                engine::Debug::LogWarning("stage text data: skipped a count line that holds no stage count: \"" +
                                          engine::Clip(Trim(line)) + "\"");
                continue;
            }
            SetTotalStage(n);
            counted = true;
        } else if (line.starts_with(kTextsTag)) {
            std::string_view rest = Trim(line.substr(kTextsTag.size()));
            if (rest.starts_with(';')) rest.remove_prefix(1);
            std::vector<std::string_view> pieces = SplitAll(rest, ';');
            // Each text ends with ";", so the piece after the last one is no text.
            if (pieces.back().empty()) pieces.pop_back();
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                // Texts are overwritten by position and added past the end. Entries beyond the
                // ones read keep what they held, since loading clears nothing itself.
                if (i < StagesText.size())
                    StagesText[i] = std::string(pieces[i]);
                else
                    StagesText.emplace_back(pieces[i]);
            }
            // Each texts line starts again at stage 0, so the longest line gives the number of
            // stages, not the sum of all lines.
            textsRead = std::max(textsRead, pieces.size());
        } else if (!Trim(line).empty()) {
            engine::Debug::LogWarning("stage text data: skipped an unknown line: \"" + engine::Clip(Trim(line)) + "\"");
        }
    }
    if (!counted) {
        // Without its count the texts would be read and then never saved nor shown: count what was read.
        const int n = static_cast<int>(std::min<std::size_t>(textsRead, static_cast<std::size_t>(kMaxStages)));
        engine::Debug::LogWarning("stage text data: the data holds no \"totalStage;\" count line; counted " +
                                  std::to_string(std::max(n, _totalStage)) + " stages from its texts");
        // The count is only raised here: three texts read with a stored count of 5 leave it at 5.
        if (n > _totalStage) SetTotalStage(n);
    }
}

std::string EditorData::FileSafe(std::string_view text, int stage) {
    std::string safe(text);
    bool changed = false;
    // The replacement is one character for one, so the text keeps its length. The stored text is
    // untouched because this is a copy.
    for (char& c : safe)
        if (c == ';' || c == '\r' || c == '\n') {
            c = ' ';
            changed = true;
        }
    if (changed)
        engine::Debug::LogWarning("stage text data: the text of stage " + std::to_string(stage) +
                                  " held \";\" or a line break; saved with spaces instead");
    return safe;
}

std::string EditorData::BuildDataText() const {
    std::string out(kTextsTag);
    out += ';';
    // Runs to the count, not to the list's size, so texts past the count are left out and missing
    // ones are written as empty. Two stages holding "a" and "" give "StagesText;a;;" and then
    // "totalStage;2".
    for (int i = 0; i < _totalStage; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (at < StagesText.size()) out += FileSafe(StagesText[at], i);
        out += ';';
    }
    out += kLineEnd;
    out += kCountTag;
    out += ';';
    out += std::to_string(_totalStage);
    out += kLineEnd;
    return out;
}

bool EditorData::saveData() {
    const std::string text = BuildDataText();
    if (!_authoring) return false;

    const bool stored = engine::Prefs::SetInt(EditorDefine::KEY_TOTAL_STAGE, _totalStage);

    const fs::path target = EditorDefine::DATA_PATH();
    if (target.empty()) {
        engine::Debug::LogError("stage text data: no assets folder to save the data file into");
        return false;
    }
    // front() is valid here because DATA_PATH is empty, and has already returned above, when there
    // are no roots.
    const fs::path root = engine::Resources::roots().front();
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec || !StaysInside(root, target.parent_path())) {
        engine::Debug::LogError("stage text data: the data folder " + target.parent_path().string() +
                                " is missing or lies outside the assets; nothing written");
        return false;
    }
    if (!ReplaceFile(target, text)) {
        engine::Debug::LogError("stage text data: could not write " + target.string());
        return false;
    }
    return stored;
}

bool EditorData::saveAllText() {
    bool ok = true;
    for (int i = 0; i < _totalStage; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const std::string_view text = at < StagesText.size() ? std::string_view(StagesText[at]) : std::string_view();
        // The write stands before "&& ok" so that one failure does not skip the remaining stages.
        ok = engine::Prefs::SetString(EditorDefine::StageTextKey(i), text) && ok;
    }
    return ok;
}

void EditorData::Reflect(engine::RecordInfo<EditorData>& r) {
    r.Field("_totalStage", &EditorData::_totalStage).Field("StagesText", &EditorData::StagesText);
}

namespace {
// The getters return by value, so a reader gets a copy and changes reach the shared instance only
// through the setters. The StagesText setter does not touch the count, which can leave the list
// shorter than TotalStage.
void ReflectEditorDataStatic(engine::StaticInfo& s) {
    s.Property("_instance", [] { return EditorData::getInstance(); })
        .Property("TotalStage", [] { return EditorData::getInstance().TotalStage(); },
                  [](int n) { EditorData::getInstance().SetTotalStage(n); })
        .Property("_totalStage", [] { return EditorData::getInstance().TotalStage(); })
        .Property("StagesText", [] { return EditorData::getInstance().StagesText; },
                  [](const std::vector<std::string>& texts) { EditorData::getInstance().StagesText = texts; })
        .Property("Authoring", &EditorData::IsAuthoring, &EditorData::SetAuthoring)
        .Method("getInstance", [] { return EditorData::getInstance(); })
        .Method("init", [] { EditorData::getInstance().init(); })
        .Method("loadData", [] { return EditorData::getInstance().loadData(); })
        .Method("saveData", [] { return EditorData::getInstance().saveData(); })
        .Method("saveAllText", [] { return EditorData::getInstance().saveAllText(); })
        .Method("BuildDataText", [] { return EditorData::getInstance().BuildDataText(); })
        .Method("ResetInstance", &EditorData::ResetInstance);
}
}  // namespace

FINBITE_REGISTER(engine::RegisterRecord<EditorData>("EditorData", &EditorData::Reflect))
FINBITE_REGISTER(engine::RegisterStatic("EditorData", &ReflectEditorDataStatic))

}  // namespace game
