/*
 * Checks nesting with a flat scan of the raw text before handing it to the JSON library, and turns
 * the library's exceptions into failed Results. Both public parsers share one template and differ
 * only in the JSON type they build, the ordered one keeping object keys in the order they were
 * read.
 */
#include "engine/core/JsonText.h"

namespace engine {

namespace {

template <class Json>
Result<Json> Parse(std::string_view text, bool allowComments) {
    // Has to come before parsing, so that no value deeper than the limit is ever built.
    if (std::string where = FindTooDeep(text, kMaxJsonDepth, allowComments); !where.empty())
        return Fail("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at " + where);
    try {
        return Json::parse(text.begin(), text.end(), nullptr, true, allowComments);
    } catch (const nlohmann::json::exception& e) {
        // The library's text repeats the token it stopped on, which may be the whole input.
        return Fail("not valid JSON: " + Clip(e.what(), 2 * kMaxQuotedInput));
    }
}

}  // namespace

Result<nlohmann::json> ParseJsonText(std::string_view text, bool allowComments) {
    return Parse<nlohmann::json>(text, allowComments);
}

Result<nlohmann::ordered_json> ParseOrderedJsonText(std::string_view text, bool allowComments) {
    return Parse<nlohmann::ordered_json>(text, allowComments);
}

std::string FindTooDeep(std::string_view text, int maxDepth, bool allowComments) {
    int depth = 0;
    std::size_t line = 1, lineStart = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            lineStart = i + 1;
        } else if (c == '"') {
            // Brackets inside a string do not count as nesting. The character after a backslash is
            // skipped, so an escaped quote does not end the string.
            for (++i; i < n && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
                else if (text[i] == '\n') break;  // not valid JSON; the parser says so
        } else if (allowComments && c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i + 1 < n && text[i + 1] != '\n') ++i;
        } else if (allowComments && c == '/' && i + 1 < n && text[i + 1] == '*') {
            // Starts past the opening pair, so its star cannot also serve as the start of the
            // closing mark.
            for (i += 2; i + 1 < n && !(text[i] == '*' && text[i + 1] == '/'); ++i)
                if (text[i] == '\n') {
                    ++line;
                    lineStart = i + 1;
                }
            ++i;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return "line " + std::to_string(line) + ", column " + std::to_string(i - lineStart + 1);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return {};
}

// Prints on one line, with invalid UTF-8 replaced instead of making dump throw, so an error
// message can quote any string.
std::string ClipDump(const nlohmann::json& value, std::size_t most) {
    return Clip(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), most);
}

}  // namespace engine
