#pragma once
// Tiny image files for the sprite tests: only what a header reader looks at.

#include <cstdint>
#include <string>

namespace finbite_test {

inline std::string BigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The PNG signature and an IHDR chunk for an 8-bit RGBA image (the checksum is not read headless),
// followed by an empty IEND.
inline std::string MakePng(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += BigEndian(13) + "IHDR" + BigEndian(width) + BigEndian(height);
    png += std::string("\x08\x06\x00\x00\x00", 5) + BigEndian(0);
    png += BigEndian(0) + "IEND" + BigEndian(0xAE426082u);
    return png;
}

}  // namespace finbite_test
