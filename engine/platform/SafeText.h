#pragma once
// Text from the game or the outside world made safe to keep: trace records are JSON, and a string
// that is not valid UTF-8 would make every later dump of the trace fail; log lines go to a terminal,
// where a control character can do more than print.

#include <string>
#include <string_view>

namespace engine {

// The text with every byte that does not start a well-formed UTF-8 sequence (overlong forms and
// surrogates included) replaced by U+FFFD. Valid text comes back unchanged.
std::string ValidUtf8(std::string_view text);

// ValidUtf8, with control characters (below 0x20, and 0x7F) written as \xNN. For log lines and for
// values that must stay on one line, such as URLs.
std::string PrintableText(std::string_view text);

}  // namespace engine
