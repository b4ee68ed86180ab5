#pragma once
// Rgb: an sRGB colour as the species files write it ("#rrggbb"), with the few blends the painter needs
// to derive shades (outline, highlight, belly) from a species' base colours.

#include <optional>
#include <string>
#include <string_view>

namespace engine::fishgen {

class Rgb {
public:
    constexpr Rgb() = default;
    constexpr Rgb(int r, int g, int b) : _r(Clamp(r)), _g(Clamp(g)), _b(Clamp(b)) {}

    // "#rrggbb" (case-insensitive); nothing for anything else.
    static std::optional<Rgb> Parse(std::string_view text);

    // `t` of the way from this colour to `other` (0 = this, 1 = other).
    Rgb Mix(const Rgb& other, double t) const;
    Rgb Darker(double t) const { return Mix(Rgb(0, 0, 0), t); }
    Rgb Lighter(double t) const { return Mix(Rgb(255, 255, 255), t); }

    // "#rrggbb", lower case.
    std::string Hex() const;

    int r() const { return _r; }
    int g() const { return _g; }
    int b() const { return _b; }
    friend bool operator==(const Rgb&, const Rgb&) = default;

private:
    static constexpr int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
    int _r = 0, _g = 0, _b = 0;
};

}  // namespace engine::fishgen
