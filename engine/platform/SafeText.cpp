/*
 * Rebuilds text so that the result is well-formed UTF-8. Clean walks the input, SequenceLength
 * judges the sequence at each position, and multi-byte sequences are copied whole. ASCII bytes go
 * through a callback, the one point where the two public functions differ: one keeps the byte, the
 * other escapes control characters.
 */
#include "engine/platform/SafeText.h"

#include <cstddef>

namespace engine {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed sequence starting at text[i], or 0 if there is none.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char c = at(0);
    if (c < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    // C0 and C1 are left out because they could only start overlong forms of ASCII.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;   // overlong
        if (c == 0xED) high = 0x9F;  // UTF-16 surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;   // overlong
        if (c == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as malformed; this check also keeps at()
    // within bounds.
    if (i + length > text.size()) return 0;
    if (at(1) < low || at(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (!Continuation(at(k))) return 0;
    return length;
}

template <class Emit>
std::string Clean(std::string_view text, Emit emitAscii) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = SequenceLength(text, i);
        if (n == 0) {
            out += kReplacement;
            // Skips one byte only, so decoding resumes at the very next one: E2 82 41 gives two
            // replacements, then 'A'.
            ++i;
        } else if (n == 1) {
            emitAscii(out, text[i]);
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
    return Clean(text, [](std::string& out, char c) { out += c; });
}

std::string PrintableText(std::string_view text) {
    return Clean(text, [](std::string& out, char c) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F) {
            out += c;
            return;
        }
        constexpr char kHex[] = "0123456789ABCDEF";
        out += "\\x";
        // A newline, 0x0A, comes out as \x0A: high nibble 0, low nibble A.
        out += kHex[u >> 4];
        out += kHex[u & 0xF];
    });
}

}  // namespace engine
