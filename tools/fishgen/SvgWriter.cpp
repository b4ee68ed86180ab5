/*
 * Collects SVG markup in one growing string: the constructor writes the root tag, the drawing
 * calls add a line each, and Finish closes the root and hands the text over. Lines inside the root
 * pass through Raw, which indents by the current depth, so Open and Close must come in matching
 * pairs.
 */
#include "tools/fishgen/SvgWriter.h"

#include <cmath>
#include <cstdlib>

namespace engine::fishgen {

SvgWriter::SvgWriter(int width, int height) {
    const std::string w = std::to_string(width), h = std::to_string(height);
    _text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h + "\" viewBox=\"0 0 " + w +
            " " + h + "\">\n";
}

std::string SvgWriter::Num(double v) {
    // Rounding to whole hundredths first leaves the rest to integers: 3.456 becomes 346 and prints
    // 3.46, and -0.004 becomes 0 before the sign is looked at.
    long long q = std::llround(v * 100.0);
    std::string s;
    if (q < 0) {
        s = "-";
        q = -q;
    }
    s += std::to_string(q / 100);
    const long long frac = q % 100;
    if (frac != 0) {
        s += '.';
        s += static_cast<char>('0' + frac / 10);
        // 0.05 leaves 5 and must print as 05, while 0.5 leaves 50 and drops its last digit.
        if (frac % 10 != 0) s += static_cast<char>('0' + frac % 10);
    }
    return s == "-0" ? "0" : s;
}

void SvgWriter::Raw(std::string_view markup) {
    _text.append(static_cast<std::size_t>(_depth) * 2, ' ');
    _text += markup;
    _text += '\n';
}

void SvgWriter::Open(std::string_view tag, std::string_view attributes) {
    Raw("<" + std::string(tag) + (attributes.empty() ? "" : " ") + std::string(attributes) + ">");
    ++_depth;
}

void SvgWriter::Close(std::string_view tag) {
    // The depth drops before writing, so the closing tag lines up with its opening one.
    --_depth;
    Raw("</" + std::string(tag) + ">");
}

void SvgWriter::Element(std::string_view tag, std::string_view attributes) {
    Raw("<" + std::string(tag) + " " + std::string(attributes) + "/>");
}

void SvgWriter::Path(std::string_view d, std::string_view attributes) {
    Element("path", "d=\"" + std::string(d) + "\" " + std::string(attributes));
}

void SvgWriter::Circle(double cx, double cy, double r, std::string_view attributes) {
    Element("circle", "cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" r=\"" + Num(r) + "\" " + std::string(attributes));
}

void SvgWriter::Ellipse(double cx, double cy, double rx, double ry, std::string_view attributes) {
    Element("ellipse", "cx=\"" + Num(cx) + "\" cy=\"" + Num(cy) + "\" rx=\"" + Num(rx) + "\" ry=\"" + Num(ry) + "\" " +
                           std::string(attributes));
}

std::string SvgWriter::Finish() {
    std::string out = std::move(_text);
    out += "</svg>\n";
    _text.clear();
    return out;
}

}  // namespace engine::fishgen
