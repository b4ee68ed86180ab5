#pragma once
// SvgWriter: builds the text of one SVG document. Numbers are written with at most two decimals from
// integer arithmetic, so the same drawing always gives the same bytes.

#include <string>
#include <string_view>

namespace engine::fishgen {

class SvgWriter {
public:
    SvgWriter(int width, int height);

    // A number with at most two decimals, trailing zeros dropped, never "-0".
    static std::string Num(double v);
    // "x,y" for path data.
    static std::string Pt(double x, double y) { return Num(x) + "," + Num(y); }

    // Raw markup, for element kinds without a helper.
    void Raw(std::string_view markup);
    void Open(std::string_view tag, std::string_view attributes = "");
    void Close(std::string_view tag);
    // A self-closed element: <tag attributes/>.
    void Element(std::string_view tag, std::string_view attributes);
    void Path(std::string_view d, std::string_view attributes);
    void Circle(double cx, double cy, double r, std::string_view attributes);
    void Ellipse(double cx, double cy, double rx, double ry, std::string_view attributes);

    // The finished document (closes the root element).
    std::string Finish();

private:
    std::string _text;
    int _depth = 1;
};

}  // namespace engine::fishgen
