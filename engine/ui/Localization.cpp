/*
 * Parses a CSV or JSON text into a table of keys by language and answers lookups from one
 * process-wide State. The public lookups and SetLanguage call EnsureLoaded first, so the asset is
 * read on first use; Load hands its text to LoadText, which picks a parser by the first
 * significant character. The parsers fill a local Tables that replaces the shared one after
 * success, so a failed parse leaves the current texts alone. LoadText and SetLanguage finish
 * updating the state before they raise onLocalize, because listeners are likely to call Get at
 * once.
 */
#include "engine/ui/Localization.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Debug.h"
#include "engine/core/JsonText.h"
#include "engine/core/Reflection.h"
#include "engine/scene/Resources.h"

namespace engine {

namespace {

// The position of a language in `languages` is also the position of its text in every vector of
// `texts`. Both parsers size those vectors to the number of languages and leave an empty string
// where a translation is absent.
struct Tables {
    std::vector<std::string> languages;
    std::map<std::string, std::vector<std::string>, std::less<>> texts;  // key -> text per language
};

// `index` is the position of `language` in `tables.languages`, and the two must change together.
// `loadTried` records an attempt, not a success. `reported` holds the keys already logged as
// missing, so a label that asks every frame logs once.
struct State {
    Tables tables;
    std::string language;
    std::size_t index = 0;
    bool loadTried = false;
    std::set<std::string, std::less<>> reported;
};

// Never destroyed: labels may ask during static destruction.
State& S() {
    static auto* s = new State;
    return *s;
}

// A failed load is not repeated here, since the flag is set by the attempt itself; otherwise a
// project without the asset would look for it at every lookup.
void EnsureLoaded() {
    if (!S().loadTried) Localization::Load();
}

// Turns the two characters backslash and n into one line break: the four characters a\nb become
// three. A backslash before another character, or at the very end, is kept as it is.
std::string Unescape(std::string cell) {
    std::string out;
    out.reserve(cell.size());
    for (std::size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] == '\\' && i + 1 < cell.size() && cell[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += cell[i];
        }
    }
    return out;
}

// RFC 4180 style rows; false with `why` on an unclosed quote.
bool ParseCsv(std::string_view text, std::vector<std::vector<std::string>>& rows, std::string& why) {
    // `any` notes that the current line has held something, so a final line without a line break
    // is still stored, while a text ending in a line break does not produce one more row.
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false, any = false;
    auto endCell = [&] {
        row.push_back(Unescape(std::move(cell)));
        cell.clear();
    };
    // Closes the last cell too, so a stored row has at least one cell and callers may use front()
    // freely. A row whose cells are all empty, such as a bare ",,", is dropped like a blank line.
    auto endRow = [&] {
        endCell();
        bool blank = true;
        for (const auto& c : row) blank = blank && c.empty();
        if (!blank) rows.push_back(std::move(row));
        row.clear();
        any = false;
    };
    std::size_t i = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a UTF-8 byte order mark
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                // Inside quotes a doubled quote is one literal quote and a single one ends the
                // quoting. The cell "a ""b""" therefore reads as a "b".
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += c;
            }
            continue;
        }
        // A quote opens quoting only while the cell is still empty; in 5" screen it is an ordinary
        // character.
        if (c == '"' && cell.empty()) {
            quoted = true;
            any = true;
        } else if (c == ',') {
            endCell();
            // Dropped outside quotes, so lines ending in CR LF and in LF give the same rows.
            any = true;
        } else if (c == '\r') {
            continue;
        } else if (c == '\n') {
            endRow();
        } else {
            cell += c;
            any = true;
        }
    }
    if (quoted) {
        why = "a quoted cell is not closed";
        return false;
    }
    if (any || !cell.empty() || !row.empty()) endRow();
    return true;
}

// Whether `text` is UTF-8 text: no NUL bytes and no broken sequences. A picture or a compressed file
// renamed by mistake would otherwise read as a table of nonsense.
bool IsText(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) return false;
        // The high bits of the lead byte give the sequence length, and 0 marks a byte that cannot
        // start one. For example 0xC3 0xA9: 0xC3 >> 5 is 6, so the length is 2, and 0xA9 & 0xC0 is
        // 0x80, a valid continuation byte.
        const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (len == 0 || i + len > text.size()) return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += len;
    }
    return true;
}

bool FromCsv(std::string_view text, Tables& out, std::string& why) {
    if (!IsText(text)) {
        why = "not a text table (it holds bytes that are not UTF-8 text)";
        return false;
    }
    std::vector<std::vector<std::string>> rows;
    if (!ParseCsv(text, rows, why)) return false;
    if (rows.empty() || rows.front().size() < 2) {
        why = "the first row must name the languages after its first cell";
        return false;
    }
    std::set<std::string, std::less<>> named;
    for (std::size_t i = 1; i < rows.front().size(); ++i) {
        const std::string& lang = rows.front()[i];
        // Columns are counted from 1 and include the ignored first cell, so the first language, at
        // i = 1, is reported as column 2.
        if (lang.empty() || !named.insert(lang).second) {
            why = "the first row must name each language once, and column " + std::to_string(i + 1) +
                  (lang.empty() ? " names none" : " names " + Quoted(lang) + " again");
            return false;
        }
    }
    out.languages.assign(rows.front().begin() + 1, rows.front().end());
    for (std::size_t r = 1; r < rows.size(); ++r) {
        auto& row = rows[r];
        // A row without a key cannot be looked up, so its texts are skipped.
        if (row.front().empty()) continue;
        std::vector<std::string> texts(out.languages.size());
        // Cell i belongs to language i - 1. With three languages, the row "Play,Play,Main" fills
        // the first two and leaves the third empty; cells beyond the last language are ignored.
        for (std::size_t i = 1; i < row.size() && i - 1 < texts.size(); ++i) texts[i - 1] = std::move(row[i]);
        // When a key appears in several rows, the last one replaces the earlier texts as a whole.
        out.texts[row.front()] = std::move(texts);
    }
    return true;
}

bool FromJson(std::string_view text, Tables& out, std::string& why) {
    // Ordered, so the first language written is the first language.
    const auto parsed = ParseOrderedJsonText(text);
    if (!parsed || !parsed->is_object()) {
        why = parsed ? "not a JSON object of languages" : "not a JSON object of languages: " + parsed.message();
        return false;
    }
    const nlohmann::ordered_json& j = *parsed;
    // The languages are collected in a pass of their own, because the second pass needs their full
    // number to size each key's texts. It also proves that every value is an object before its
    // keys are walked.
    for (const auto& [lang, table] : j.items()) {
        if (!table.is_object()) {
            why = "the language '" + lang + "' is not an object of keys";
            return false;
        }
        out.languages.push_back(lang);
    }
    const std::size_t n = out.languages.size();
    for (std::size_t l = 0; l < n; ++l)
        for (const auto& [key, value] : j[out.languages[l]].items()) {
            if (!value.is_string()) {
                why = out.languages[l] + "." + key + " is not a string";
                return false;
            }
            auto& texts = out.texts[key];
            // A key may first turn up in a later language; the resize gives the languages before
            // it empty texts, and does nothing once the key has its full size.
            texts.resize(n);
            texts[l] = value.get<std::string>();
        }
    return true;
}

}  // namespace

bool Localization::Load() {
    // Set before reading, so a missing asset counts as tried as well.
    S().loadTried = true;
    const std::optional<std::string> text = Resources::LoadText("Localization");
    if (!text) return false;
    return LoadText(*text);
}

bool Localization::LoadText(std::string_view text) {
    State& s = S();
    // Texts supplied directly count as loaded. Without this, the next lookup, perhaps from a
    // listener of the event raised below, would read the asset and replace them.
    s.loadTried = true;
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text.substr(first, 3) == "\xEF\xBB\xBF")
        first = text.find_first_not_of(" \t\r\n", first + 3);
    Tables tables;
    std::string why;
    // A JSON array is not a table of languages, but it is JSON: say so rather than read it as CSV.
    const bool json = first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
    if (!(json ? FromJson(text, tables, why) : FromCsv(text, tables, why))) {
        Debug::LogError("Localization: cannot read the tables: " + why);
        return false;
    }
    s.tables = std::move(tables);
    // Keys missing from the old tables may be present in the new ones, so missing keys are logged
    // afresh.
    s.reported.clear();
    // Keep the language across a reload when the new tables have it.
    std::size_t index = 0;
    for (std::size_t i = 0; i < s.tables.languages.size(); ++i)
        if (s.tables.languages[i] == s.language) index = i;
    // An unmatched language leaves index at 0, the first language. An empty JSON object gives no
    // languages at all, hence the empty name below.
    s.index = index;
    s.language = s.tables.languages.empty() ? std::string() : s.tables.languages[index];
    onLocalize().Raise();
    return true;
}

// Does not raise onLocalize, and leaves its listeners in place.
void Localization::Reset() {
    State& s = S();
    s.tables = {};
    s.language.clear();
    s.index = 0;
    s.loadTried = false;
    s.reported.clear();
}

// The reference is to the shared state, so its content changes with a later switch, load or Reset;
// copy it to keep the old name.
const std::string& Localization::language() {
    EnsureLoaded();
    return S().language;
}

bool Localization::SetLanguage(std::string_view name) {
    EnsureLoaded();
    State& s = S();
    for (std::size_t i = 0; i < s.tables.languages.size(); ++i) {
        if (s.tables.languages[i] != name) continue;
        // Choosing the language already in use succeeds without raising the event, which spares
        // listeners a needless refresh.
        if (s.index == i && s.language == name) return true;
        s.index = i;
        s.language = s.tables.languages[i];
        onLocalize().Raise();
        return true;
    }
    std::string known;
    for (const auto& l : s.tables.languages) known += (known.empty() ? "" : ", ") + l;
    Debug::LogWarning("Localization: no language '" + std::string(name) +
                      "' (known: " + (known.empty() ? std::string("none") : known) + ")");
    return false;
}

std::vector<std::string> Localization::knownLanguages() {
    EnsureLoaded();
    return S().tables.languages;
}

// Tries the current language, then the first language with a non-empty text, then the key itself.
// A key whose texts are all empty ends up like an unknown one and is logged too.
std::string Localization::Get(std::string_view key) {
    EnsureLoaded();
    State& s = S();
    auto it = s.tables.texts.find(key);
    if (it != s.tables.texts.end()) {
        const auto& texts = it->second;
        if (s.index < texts.size() && !texts[s.index].empty()) return texts[s.index];
        for (const std::string& text : texts)
            if (!text.empty()) return text;
    }
    if (s.reported.insert(std::string(key)).second)
        Debug::Log("Localization: no text for the key '" + std::string(key) + "'");
    return std::string(key);
}

// Asks about the key, not its texts: a key that is empty in every language still exists, although
// Get returns the key for it.
bool Localization::Exists(std::string_view key) {
    EnsureLoaded();
    return S().tables.texts.count(key) > 0;
}

Event<>& Localization::onLocalize() {
    // Left allocated for the same reason as the state: objects destroyed at exit may still reach
    // it.
    static auto* e = new Event<>;
    return *e;
}

FINBITE_REGISTER(RegisterStatic("Localization", [](StaticInfo& s) {
    s.Property(
         "language", [] { return Localization::language(); },
         [](const std::string& name) { Localization::SetLanguage(name); })
        .Method("SetLanguage", [](const std::string& name) { return Localization::SetLanguage(name); })
        .Method("Get", [](const std::string& key) { return Localization::Get(key); })
        .Method("Exists", [](const std::string& key) { return Localization::Exists(key); })
        .Method("Load", [] { return Localization::Load(); });
}))

}  // namespace engine
