#pragma once
// SvgCheck: a strict well-formedness check of an SVG file as the game's art is written — balanced
// tags, quoted and unique attributes, a single <svg> root with a positive width, height and viewBox,
// and every "#id" reference (url(#x), href="#x") naming an element of the same file.

#include <string>
#include <string_view>

namespace finbite_test {

// "" when `text` passes; otherwise what is wrong, with the byte offset.
std::string CheckSvg(std::string_view text);

// "" when `text` uses only what the game's own SVG rasteriser (SDL2_image) draws as rsvg-convert does:
// no clipPath, mask, filter, use, style, text or the like (it drops them), and gradient ends in the
// default bounding-box units written as percentages (it reads bare numbers there as pixels).
// Otherwise the first offender, with the byte offset. Expects a file that passes CheckSvg.
std::string CheckGameCanDraw(std::string_view text);

}  // namespace finbite_test
