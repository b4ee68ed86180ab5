/*
 * Parses, blends and prints colours whose channels the constructor clamps to 0..255.
 */
#include "tools/fishgen/Rgb.h"

#include <cmath>

namespace engine::fishgen {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<Rgb> Rgb::Parse(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    int v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = HexDigit(text[static_cast<std::size_t>(i) + 1]);
        if (v[i] < 0) return std::nullopt;
    }
    return Rgb(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5]);
}

Rgb Rgb::Mix(const Rgb& other, double t) const {
    // Rounds to nearest: from 100 halfway to 255 is 177.5, giving 178. A `t` outside 0..1
    // overshoots and is clamped by the constructor.
    const auto lerp = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
    return Rgb(lerp(_r, other._r), lerp(_g, other._g), lerp(_b, other._b));
}

std::string Rgb::Hex() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string s = "#";
    for (int v : {_r, _g, _b}) {
        // The clamped range keeps both digits below 16: 178 gives 11 and 2, so "b2".
        s += kDigits[v / 16];
        s += kDigits[v % 16];
    }
    return s;
}

}  // namespace engine::fishgen
