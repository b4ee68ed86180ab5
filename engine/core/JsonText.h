#pragma once
// JsonText: reading JSON that comes from outside the program (scene and prefab files, the layer table,
// animation data, driver commands), and quoting bad input back in messages.
//
// Outside text can be anything. A file nested thousands of levels deep would overflow the stack in
// every recursive walk of the parsed value (copying, printing, comparing), and a number beyond a
// double's range is reported by the JSON library as a different kind of error from a syntax error.
// ParseJsonText refuses both, and every other fault, with one error that says where in the text it is;
// it never throws.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Result.h"

namespace engine {

// The deepest nesting of arrays and objects accepted. Our deepest scene nests a few dozen levels
// (each level of children is two: the array and the object); this leaves room and keeps every
// recursive walk far from the stack's end.
inline constexpr int kMaxJsonDepth = 256;

// Parses `text`; the error reads "not valid JSON: <where and why>" or
// "nested deeper than 256 levels at line L, column C".
Result<nlohmann::json> ParseJsonText(std::string_view text, bool allowComments = false);
Result<nlohmann::ordered_json> ParseOrderedJsonText(std::string_view text, bool allowComments = false);

// Where `text` first opens more than `maxDepth` arrays and objects at once ("line L, column C"),
// or empty when it does not. Strings (and comments, when allowed) are skipped.
std::string FindTooDeep(std::string_view text, int maxDepth, bool allowComments);

// A JSON value, printed for a message and cut the same way.
std::string ClipDump(const nlohmann::json& value, std::size_t most = kMaxQuotedInput);

}  // namespace engine
