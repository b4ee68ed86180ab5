/*
 * Turns one pose of a species into a complete SVG picture. Paint lays out the resting fish on the
 * canvas, deforms that layout by the pose, and builds an upper and a lower outline half. From
 * these halves come the body path, two sampled lines on which fins are seated, and a polygon to
 * which patterns are trimmed. SVG paints later elements over earlier ones, so the parts are
 * written from back to front and fin roots can hide under the body. Spot placement is seeded by
 * the species' name, which keeps the spots in place from frame to frame.
 */
#include "tools/fishgen/FishPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/fishgen/Clip.h"
#include "tools/fishgen/SvgWriter.h"

namespace engine::fishgen {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKappa = 0.5523;  // cubic control distance that makes a quarter ellipse

using P = Point;

P Lerp(P a, P b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// Data leaves out the start point `a`, because an SVG curve command begins where the path stands;
// the caller must have brought the path there first.
struct Cubic {
    P a, c1, c2, b;
    P At(double t) const {
        const double u = 1 - t;
        return {u * u * u * a.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * b.x,
                u * u * u * a.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * b.y};
    }
    std::string Data() const {
        return "C" + SvgWriter::Pt(c1.x, c1.y) + " " + SvgWriter::Pt(c2.x, c2.y) + " " + SvgWriter::Pt(b.x, b.y);
    }
};

std::string Mv(P p) { return "M" + SvgWriter::Pt(p.x, p.y); }
std::string Ln(P p) { return "L" + SvgWriter::Pt(p.x, p.y); }
std::string Qd(P c, P p) { return "Q" + SvgWriter::Pt(c.x, c.y) + " " + SvgWriter::Pt(p.x, p.y); }
// The empty start is harmless, since Data does not read it.
std::string Cb(P c1, P c2, P p) { return Cubic{{}, c1, c2, p}.Data(); }

// A fixed pseudo-random sequence (spot placement): the same species always gets the same spots.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : _state(seed * 2654435761u + 12345u) {}
    double Next() {
        _state = _state * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1. The low
        // bits of such a generator repeat after short periods, so they are dropped.
        return static_cast<double>(_state >> 8) / static_cast<double>(1u << 24);
    }

private:
    std::uint32_t _state;
};

// 32-bit FNV-1a. Unlike std::hash, its result does not depend on the standard library, and the
// cast gives the same value whether char is signed or not. Changing it would move the spots of all
// spotted species.
std::uint32_t Hash(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// The y of a polyline (sorted by x in either direction) at `x`, clamped to its ends.
double YAt(const std::vector<P>& line, double x) {
    for (std::size_t i = 1; i < line.size(); ++i) {
        const P a = line[i - 1], b = line[i];
        if ((x - a.x) * (x - b.x) <= 0) {
            const double span = b.x - a.x;
            // The body lines hold their peak twice, once from each cubic, so a segment of zero
            // width does occur and must not be divided by. The line itself must not be empty.
            return std::abs(span) < 1e-9 ? a.y : Lerp(a.y, b.y, (x - a.x) / span);
        }
    }
    return std::abs(x - line.front().x) < std::abs(x - line.back().x) ? line.front().y : line.back().y;
}

// Path data of a polyline; points that round to the one before are left out.
std::string LineData(const std::vector<P>& line) {
    std::string d, last;
    for (const P& p : line) {
        std::string pt = SvgWriter::Pt(p.x, p.y);
        // Compares the written text, not the numbers, so points that differ by less than the
        // output precision collapse into one.
        if (pt == last) continue;
        d += (d.empty() ? "M" : "L") + pt;
        last = std::move(pt);
    }
    return d;
}

std::string PolygonData(const Polygon& polygon) { return LineData(polygon) + "Z"; }

// A quadratic curve sampled from `a` to `b`.
std::vector<P> Sampled(P a, P c, P b, int steps) {
    std::vector<P> out;
    // Includes both ends, so 32 steps give 33 points; `steps` must be above zero.
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps, u = 1 - t;
        out.push_back({u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y});
    }
    return out;
}

// Enough sides that an ellipse drawn as a polygon stays within a tenth of a pixel of the real one.
int SidesFor(double radius) { return std::clamp(static_cast<int>(std::ceil(2 * kPi * radius / 4)), 24, 128); }

std::string Attr(const char* name, const std::string& value) { return std::string(name) + "=\"" + value + "\""; }

int CanvasWidth(SizeClass size) {
    switch (size) {
        case SizeClass::Small: return 160;
        case SizeClass::Normal: return 224;
        case SizeClass::Big: return 320;
        case SizeClass::Monster: return 448;
    }
    return 160;
}

}  // namespace

// The height is worked out from the parameter and not from _width, so it does not depend on the
// order in which the members are initialised. Width 224 with aspect 0.6 gives 134.
FishPainter::FishPainter(const Species& species)
    : _species(species),
      _width(CanvasWidth(species.size)),
      _height(static_cast<int>(std::lround(CanvasWidth(species.size) * species.aspect))) {}

std::string FishPainter::Paint(const Pose& pose) const {
    const Species& s = _species;
    const double W = _width, H = _height;
    // Up to 1.1 is let through so that the overshoot of the inflating animation shows. Where going
    // past 1 would distort a part, the code below uses std::min(k, 1.0) instead.
    const double k = std::clamp(pose.inflate, 0.0, 1.1);
    const double sw = std::max(2.0, W * 0.012);  // outline width

    // Layout of the resting fish; inflating keeps the body centre where it is.
    const double L0 = s.bodyLength * W;
    const double bh0 = s.bodyHeight * L0;
    const double tl0 = s.tailLength * W;
    // Just 85% of the tail counts towards centring; its last stretch reaches into the margin.
    const double total = L0 + tl0 * 0.85;
    // A player skin keeps room ahead of its mouth for the water it inhales.
    const double front = s.kind == Kind::Player ? W * 0.1 : 0.0;
    const double left = (W - total - front) / 2;
    const double cx = left + tl0 * 0.85 + L0 / 2;
    // `belly` is the ratio of depth below the body's centre line to height above it: at 1.5, a
    // body 100 high has 40 above and 60 below. The lure and the dorsal fin share the space above,
    // so the taller one counts.
    const double above = bh0 / (1 + s.belly) + std::max(s.dorsalHeight * bh0, s.lure ? bh0 * 0.72 : 0.0);
    const double below = bh0 * s.belly / (1 + s.belly) + s.analHeight * bh0 * 0.7;
    // Centres the fish including its fins. With 20 more above than below, the body's centre moves
    // down by 10, as y grows downwards.
    const double cy = H / 2 + (above - below) / 2 + pose.bob * bh0;

    const double L = L0 * Lerp(1.0, 0.82, k) * (1 + 0.06 * pose.lunge);
    // A full ball is nearly as high as it is long, and its length has shrunk to 82% by then.
    const double bh = Lerp(bh0, L * 0.96, k);
    const double ht = bh / (1 + s.belly), hb = bh - ht;
    // At full lunge without inflation L is 1.06 L0, which puts the tail joint at cx - 0.56 L0 and
    // the nose at cx + 0.5 L0. The nose thus stays where it was and the body stretches backwards.
    const double xt = cx - L / 2 - 0.03 * pose.lunge * L0, xn = xt + L;
    // The tail joint narrows to 15% as the ball fills, but keeps at least 2 units so that the
    // outline does not pinch shut.
    const double ped = std::max(2.0, s.peduncle * bh0 * (1 - std::min(k, 1.0) * 0.85));
    const double bendY = pose.bend * bh0;
    const double m = std::clamp(pose.mouth, 0.0, 1.0) * s.mouthSize;
    const double sk = std::clamp(pose.suck, 0.0, 1.0);

    // Outline: nose -> back peak -> tail joint, and nose -> belly peak -> tail joint, each two cubics.
    // The resting fish and a round ball are built alike and blended by the inflation.
    P nose{xn + sk * L * 0.03, cy + s.mouthY * bh * 0.6 * (1 - k)};
    // A positive hump moves the peak towards the nose, a negative one towards the tail; inflation
    // brings it back to the centre.
    const P peak{cx + s.hump * L / 2 * (1 - k), cy - ht};
    const P bellyPeak{cx + s.bellyHump * L / 2 * (1 - k), cy + hb};
    const P tailTop{xt, cy - ped / 2 + bendY}, tailBottom{xt, cy + ped / 2 + bendY};
    // Falls from 1 to 0.55 while inhaling, which flattens the outline behind the nose into hollow
    // cheeks.
    const double cheek = 1 - 0.45 * sk;
    const double bl = s.blunt * (1 - k) + k;

    // Mouth opening: the nose splits into two lips around a notch.
    const double gap = m * bh * 0.3;
    const P upperLip{nose.x - m * L * 0.01, nose.y - gap};
    const P lowerLip{nose.x - m * L * 0.045, nose.y + gap * 0.85};
    const P corner{nose.x - m * L * 0.17, nose.y + gap * 0.1};

    // Builds one half of the outline from lip to tail joint. The control points on both sides of
    // `top` are level with it unless the cheeks are drawn in, so the two cubics join there without
    // a kink. `sign` is -1 for the back and 1 for the belly, and matters just for the ball's
    // control point at the tail.
    const auto topHalf = [&](P from, double half, P top, P joint, double sign) {
        const P ballC2{xt, cy + sign * half * kKappa};
        const P fishC2{xt + (top.x - xt) * 0.3, joint.y + (top.y - joint.y) * 0.12 + bendY * 0.5};
        Cubic first{from,
                    {from.x, from.y + (top.y - from.y) * kKappa * bl * cheek},
                    {top.x + (from.x - top.x) * kKappa * std::min(1.0, 0.55 + 0.45 * bl), top.y + (cy - top.y) * (1 - cheek) * 0.4},
                    top};
        Cubic second{top, {top.x - (top.x - xt) * Lerp(0.55, kKappa, k), top.y}, Lerp(fishC2, ballC2, std::min(k, 1.0)), joint};
        return std::array<Cubic, 2>{first, second};
    };
    const auto upper = topHalf(upperLip, ht, peak, tailTop, -1);
    const auto lower = topHalf(lowerLip, hb, bellyPeak, tailBottom, 1);

    std::string body = Mv(corner) + Ln(upperLip) + upper[0].Data() + upper[1].Data() + Ln(tailBottom);
    // The belly half is stored from lip to tail but has to be drawn from tail to lip. A cubic is
    // reversed by swapping its control points and ending at its start.
    body += Cb(lower[1].c2, lower[1].c1, lower[1].a) + Cb(lower[0].c2, lower[0].c1, lower[0].a) + "Z";

    // Both lines run from the lip to the tail, so x falls along them; YAt accepts that direction.
    // Fins, spots and the lure look up the body's edge here.
    std::vector<P> topLine, bottomLine;
    for (const auto& seg : upper)
        for (int i = 0; i <= 24; ++i) topLine.push_back(seg.At(i / 24.0));
    for (const auto& seg : lower)
        for (int i = 0; i <= 24; ++i) bottomLine.push_back(seg.At(i / 24.0));

    // The body outline as a polygon, finer than the lines above, for trimming the pattern to it.
    Polygon bodyPolygon{corner};
    // Drops a point that repeats the one before it, as happens where two cubics meet and at the
    // corner of a closed mouth.
    const auto addPoint = [&](P p) {
        if (std::abs(p.x - bodyPolygon.back().x) > 1e-9 || std::abs(p.y - bodyPolygon.back().y) > 1e-9) bodyPolygon.push_back(p);
    };
    for (const auto& seg : upper)
        for (int i = 0; i <= 48; ++i) addPoint(seg.At(i / 48.0));
    // Segments and samples are both taken backwards, so the polygon goes round in the same
    // direction as the body path.
    for (auto seg = lower.rbegin(); seg != lower.rend(); ++seg)
        for (int i = 48; i >= 0; --i) addPoint(seg->At(i / 48.0));

    SvgWriter svg(_width, _height);
    const Rgb finDark = s.outline;
    svg.Open("defs");
    // Gradient ends as percentages: the game's rasteriser reads bare numbers as pixels.
    svg.Open("linearGradient", "id=\"body\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"");
    svg.Element("stop", "offset=\"0\" stop-color=\"" + s.top.Hex() + "\"");
    svg.Element("stop", "offset=\"0.55\" stop-color=\"" + s.top.Mix(s.bottom, 0.55).Hex() + "\"");
    svg.Element("stop", "offset=\"1\" stop-color=\"" + s.bottom.Hex() + "\"");
    svg.Close("linearGradient");
    // Runs from right to left: the fin colour lies on the side towards the nose and fades to a
    // lighter shade at the trailing edge.
    svg.Open("linearGradient", "id=\"fin\" x1=\"100%\" y1=\"0%\" x2=\"0%\" y2=\"0%\"");
    svg.Element("stop", "offset=\"0\" stop-color=\"" + s.fin.Hex() + "\"");
    svg.Element("stop", "offset=\"1\" stop-color=\"" + s.fin.Lighter(0.35).Hex() + "\"");
    svg.Close("linearGradient");
    // This gradient and the lure's are defined under the same conditions as the shapes that refer
    // to them.
    if (s.poisonous) {
        svg.Open("radialGradient", "id=\"aura\"");
        svg.Element("stop", "offset=\"0.55\" stop-color=\"#c04dff\" stop-opacity=\"0.55\"");
        svg.Element("stop", "offset=\"1\" stop-color=\"#c04dff\" stop-opacity=\"0\"");
        svg.Close("radialGradient");
    }
    if (s.lure) {
        svg.Open("radialGradient", "id=\"glow\"");
        svg.Element("stop", "offset=\"0\" stop-color=\"#fffbd0\" stop-opacity=\"1\"");
        svg.Element("stop", "offset=\"0.35\" stop-color=\"#fff176\" stop-opacity=\"0.8\"");
        svg.Element("stop", "offset=\"1\" stop-color=\"#fff176\" stop-opacity=\"0\"");
        svg.Close("radialGradient");
    }
    svg.Close("defs");

    std::string frame;
    // Everything below is drawn with the nose to the right; a species facing left is mirrored
    // across the canvas width.
    if (s.facesLeft) frame = "translate(" + SvgWriter::Num(W) + " 0) scale(-1 1)";
    const double turn = std::clamp(pose.turn, -1.0, 1.0);
    // Scales about the point (W/2, cy), so the fish turns in place. A negative turn shows it
    // mirrored, and it grows slightly taller near edge-on: -0.8 gives a vertical scale of 1.02 and
    // -0.12 gives 1.088.
    if (turn != 1) {
        const double sy = 1 + 0.1 * (1 - std::abs(turn));
        frame += (frame.empty() ? "" : " ") + std::string("translate(") + SvgWriter::Num(W / 2) + " " +
                 SvgWriter::Num(cy) + ") scale(" + SvgWriter::Num(turn) + " " + SvgWriter::Num(sy) + ") translate(" +
                 SvgWriter::Num(-W / 2) + " " + SvgWriter::Num(-cy) + ")";
    }
    svg.Open("g", frame.empty() ? "stroke-linejoin=\"round\" stroke-linecap=\"round\""
                                : Attr("transform", frame) + " stroke-linejoin=\"round\" stroke-linecap=\"round\"");

    const std::string outlineAttr =
        "stroke=\"" + s.outline.Hex() + "\" stroke-width=\"" + SvgWriter::Num(sw) + "\"";
    const std::string finAttr = "fill=\"url(#fin)\" " + outlineAttr;

    if (s.poisonous) svg.Ellipse(cx, cy, L * 0.62 + tl0 * 0.3, bh * 0.95 + 6, "fill=\"url(#aura)\"");

    // Spines stand out of the body and grow as a puffer inflates.
    if (s.spines > 0) {
        // From 6% of the resting body height to 32% for a full ball.
        const double spineLen = bh0 * (0.06 + 0.26 * k);
        for (int j = 0; j < s.spines; ++j) {
            // The half step keeps the spines off the exact nose direction, where the first would
            // otherwise sit.
            const double th = 2 * kPi * (j + 0.5) / s.spines;
            const double c = std::cos(th), sn = std::sin(th);
            if (c > 0.9 || c < -0.86) continue;  // not over the mouth or the tail
            const double rx = L / 2, ry = sn < 0 ? ht : hb;
            const P base{cx + rx * c, cy + ry * sn};
            // The normal of an ellipse, not the direction from its centre; the two differ unless
            // both radii are equal. Without it, spines on a long body would lean.
            double nx = c / rx, ny = sn / ry;
            const double len = std::hypot(nx, ny);
            nx /= len;
            ny /= len;
            const double bw = std::min(rx, ry) * 0.1;
            // The foot sits 4 units below the surface, where the body painted later covers it.
            const P a{base.x - ny * bw - nx * 4, base.y + nx * bw - ny * 4};
            const P b{base.x + ny * bw - nx * 4, base.y - nx * bw - ny * 4};
            const P tip{base.x + nx * spineLen, base.y + ny * spineLen};
            svg.Path(Mv(a) + Ln(tip) + Ln(b) + "Z",
                     "fill=\"" + s.fin.Lighter(0.45).Hex() + "\" stroke=\"" + finDark.Hex() + "\" stroke-width=\"" +
                         SvgWriter::Num(sw * 0.6) + "\"");
        }
    }

    // Dorsal fin along the back; its tip sways with the swim.
    if (s.dorsalHeight > 0) {
        // Start and end are fractions of the body length counted from the tail joint, so x0 is the
        // rear end and x1 the front.
        const double x0 = xt + s.dorsalStart * L, x1 = xt + s.dorsalEnd * L, w = x1 - x0;
        const double dh = s.dorsalHeight * bh0 * (1 - 0.75 * std::min(k, 1.0));
        // Sinks the fin's base below the back line, so the body's fill hides it and no gap shows
        // along the curve.
        const double inset = sw * 2;
        std::string d = Mv({x1, YAt(topLine, x1) + inset});
        if (s.dorsalSpiky) {
            // One spike for about 11% of the body height, and at least three: a fin 44 wide on a
            // body 100 high gets four.
            const int n = std::max(3, static_cast<int>(std::lround(w / (bh0 * 0.11))));
            for (int i = 0; i < n; ++i) {
                const double xa = x1 - w * (i + 0.5) / n + pose.dorsalSway * w * 0.03;
                // The added 0.4 moves the tallest spike a little ahead of the middle. Even where
                // the sine turns negative at the rear, the height stays positive.
                const double h = dh * (0.55 + 0.45 * std::sin(kPi * (i + 0.5) / n + 0.4));
                d += Ln({xa - w * 0.04, YAt(topLine, xa) - h});
                const double xv = x1 - w * (i + 1.0) / n;
                // No valley follows the last spike, because the closing line below leads down to
                // the fin's rear end.
                if (i + 1 < n) d += Ln({xv, YAt(topLine, xv) - h * 0.3});
            }
        } else {
            // The tip lies 30% from the rear end, which gives the fin its backward sweep; the sway
            // shifts the tip while both ends stay on the back.
            const double tipX = x0 + w * 0.3 + pose.dorsalSway * w * 0.08;
            const double tipY = YAt(topLine, tipX) - dh;
            d += Cb({x1 - w * 0.12, YAt(topLine, x1) - dh * 0.55}, {tipX + w * 0.4, tipY}, {tipX, tipY});
            d += Cb({tipX - w * 0.22, tipY + dh * 0.1}, {x0 - w * 0.05, YAt(topLine, x0) - dh * 0.3}, {x0, YAt(topLine, x0)});
        }
        d += Ln({x0, YAt(topLine, x0) + inset}) + "Z";
        svg.Path(d, finAttr);
    }

    // Anal fin under the rear body.
    if (s.analHeight > 0 && k < 0.9) {
        const double x0 = xt + 0.1 * L, x1 = xt + 0.34 * L, w = x1 - x0;
        const double ah = s.analHeight * bh0 * (1 - k);
        // The sway is subtracted, so this fin leans the opposite way to the dorsal fin.
        const double tipX = x0 + w * 0.25 - pose.dorsalSway * w * 0.06;
        const double tipY = YAt(bottomLine, tipX) + ah;
        std::string d = Mv({x1, YAt(bottomLine, x1) - sw * 2});
        d += Cb({x1 - w * 0.1, YAt(bottomLine, x1) + ah * 0.5}, {tipX + w * 0.35, tipY}, {tipX, tipY});
        d += Cb({tipX - w * 0.2, tipY - ah * 0.1}, {x0, YAt(bottomLine, x0) + ah * 0.3}, {x0, YAt(bottomLine, x0) - sw * 2});
        svg.Path(d + "Z", finAttr);
    }

    // Tail, drawn around its joint and swung by the pose.
    {
        // The tail shapes below have the joint at the origin and extend towards negative x, so
        // rotating them swings the tail about its joint. Upper and lower halves mirror each other
        // across y = 0.
        const double tl = tl0 * Lerp(1.0, 0.6, std::min(k, 1.0));
        const double ts = s.tailSpread * bh0 * Lerp(1.0, 0.6, std::min(k, 1.0));
        const double p = ped / 2 + sw;
        const double in = sw * 2;  // the tail's root hides under the body
        std::string d;
        std::vector<std::pair<P, P>> rays;
        switch (s.tail) {
            case TailShape::Fork:
                d = Mv({in, -p}) + Cb({-tl * 0.35, -p}, {-tl * 0.75, -ts * 0.7}, {-tl, -ts}) +
                    Qd({-tl * 0.68, -ts * 0.25}, {-tl * 0.48, 0}) + Qd({-tl * 0.68, ts * 0.25}, {-tl, ts}) +
                    Cb({-tl * 0.75, ts * 0.7}, {-tl * 0.35, p}, {in, p}) + "Z";
                rays = {{{-tl * 0.1, -p * 0.5}, {-tl * 0.85, -ts * 0.78}}, {{-tl * 0.1, p * 0.5}, {-tl * 0.85, ts * 0.78}}};
                break;
            case TailShape::Lunate:
                d = Mv({in, -p}) + Cb({-tl * 0.3, -p}, {-tl * 0.62, -ts * 0.75}, {-tl, -ts * 1.1}) +
                    Cb({-tl * 0.5, -ts * 0.45}, {-tl * 0.5, ts * 0.45}, {-tl, ts * 1.1}) +
                    Cb({-tl * 0.62, ts * 0.75}, {-tl * 0.3, p}, {in, p}) + "Z";
                rays = {{{-tl * 0.1, 0}, {-tl * 0.55, 0}}};
                break;
            case TailShape::Round:
                d = Mv({in, -p}) + Cb({-tl * 0.3, -p * 1.3}, {-tl * 0.62, -ts}, {-tl * 0.88, -ts * 0.7}) +
                    Cb({-tl * 1.06, -ts * 0.35}, {-tl * 1.06, ts * 0.35}, {-tl * 0.88, ts * 0.7}) +
                    Cb({-tl * 0.62, ts}, {-tl * 0.3, p * 1.3}, {in, p}) + "Z";
                rays = {{{-tl * 0.1, 0}, {-tl * 0.9, 0}},
                        {{-tl * 0.1, -p * 0.4}, {-tl * 0.78, -ts * 0.55}},
                        {{-tl * 0.1, p * 0.4}, {-tl * 0.78, ts * 0.55}}};
                break;
            case TailShape::Truncate:
                d = Mv({in, -p}) + Cb({-tl * 0.35, -p}, {-tl * 0.7, -ts * 0.75}, {-tl, -ts}) +
                    Qd({-tl * 0.9, 0}, {-tl, ts}) + Cb({-tl * 0.7, ts * 0.75}, {-tl * 0.35, p}, {in, p}) + "Z";
                rays = {{{-tl * 0.1, 0}, {-tl * 0.88, 0}},
                        {{-tl * 0.1, -p * 0.4}, {-tl * 0.9, -ts * 0.6}},
                        {{-tl * 0.1, p * 0.4}, {-tl * 0.9, ts * 0.6}}};
                break;
        }
        // Narrows the tail as it swings out, as if it were also turning away from the viewer: 16
        // degrees gives a scale of about 0.91, and 0 leaves it at full spread.
        const double flap = 1 - 0.12 * std::abs(std::sin(pose.tailAngle * kPi / 180 * 3));
        // SVG applies the rightmost transform first: the tail is scaled, then rotated, then moved
        // to the joint, which follows the body's bend.
        svg.Open("g", Attr("transform", "translate(" + SvgWriter::Num(xt) + " " + SvgWriter::Num(cy + bendY) + ") rotate(" +
                                            SvgWriter::Num(pose.tailAngle) + ") scale(1 " + SvgWriter::Num(flap) + ")"));
        svg.Path(d, finAttr);
        for (const auto& [a, b] : rays)
            svg.Path(Mv(a) + Ln(b), "fill=\"none\" stroke=\"" + finDark.Hex() + "\" stroke-opacity=\"0.35\" stroke-width=\"" +
                                      SvgWriter::Num(sw * 0.7) + "\"");
        svg.Close("g");
    }

    // Mouth inside, seen through the notch of an open mouth.
    if (m > 0.05) {
        svg.Path(Mv(corner) + Ln({upperLip.x + 2, upperLip.y - 1}) + Qd({nose.x + m * L * 0.02, nose.y}, {lowerLip.x + 2, lowerLip.y + 1}) + "Z",
                 "fill=\"#5a0f1e\"");
        svg.Ellipse(corner.x + m * L * 0.05, nose.y + gap * 0.45, m * L * 0.04, gap * 0.28, "fill=\"#e0607a\"");
    }

    // Body: gradient fill, then pattern and sheen trimmed to it, then the outline on top. The trimmed
    // edges lie on the outline, whose stroke covers them.
    svg.Path(body, "fill=\"url(#body)\"");
    const std::string patternFill = "fill=\"" + s.patternColor.Hex() + "\"";
    const std::string rimStroke = "stroke=\"" + s.outline.Hex() + "\" stroke-width=\"" + SvgWriter::Num(sw * 0.8) + "\"";
    // A pattern piece cut to the body: its fill, then its dark rim only where the piece's own edge
    // (`rim`) runs inside the body; along the outline the rim would darken the outline's soft edge.
    const auto trimmedPiece = [&](const Polygon& piece, const std::vector<P>& rim, const std::string& fill, bool edged) {
        if (piece.empty()) return;
        svg.Path(PolygonData(piece), fill);
        if (!edged) return;
        std::string d;
        // Each run's data begins with its own move command, so several runs can share one path
        // without being joined.
        for (const auto& run : PartsInside(rim, true, bodyPolygon)) d += LineData(run);
        if (!d.empty()) svg.Path(d, "fill=\"none\" " + rimStroke);
    };
    // An ellipse on the body: whole when it lies inside, cut to the outline when it crosses it, left
    // out when it misses the body.
    const auto trimmedEllipse = [&](P c, double rx, double ry, const std::string& fill, bool edged) {
        const Polygon window = EllipsePolygon(c, rx, ry, SidesFor(std::max(rx, ry)));
        // The ellipse serves as the window and the body as the subject, since the window must be
        // convex and the body with its open mouth is not.
        const Polygon part = ClipToConvex(bodyPolygon, window);
        if (part.empty()) return;
        // Losing less than half a square unit counts as lying fully inside; a true circle or
        // ellipse is then written instead of a polygon. The areas are compared without sign
        // because the body and the ellipse may wind in different directions.
        if (std::abs(Area(window)) - std::abs(Area(part)) < 0.5) {
            const std::string attributes = fill + (edged ? " " + rimStroke : "");
            if (rx == ry) svg.Circle(c.x, c.y, rx, attributes);
            else svg.Ellipse(c.x, c.y, rx, ry, attributes);
        } else {
            trimmedPiece(part, window, fill, edged);
        }
    };
    switch (s.pattern) {
        case Pattern::None: break;
        case Pattern::Stripes: {
            const double w = s.patternWidth * L;
            for (int i = 0; i < s.patternCount; ++i) {
                // Stripes are spread from 14% to 76% of the length: three of them sit at 0.14,
                // 0.45 and 0.76. A single stripe gets its own position, which also avoids dividing
                // by zero.
                const double f = s.patternCount == 1 ? 0.6 : 0.14 + 0.62 * i / (s.patternCount - 1);
                const double x = xt + L * f;
                const double bulge = L * 0.05;
                // The stripe is the body between its two bowed edges, each a function of y.
                const GraphCurve leftEdge{Sampled({x - w / 2, cy - bh}, {x - w / 2 + bulge, cy}, {x - w / 2, cy + bh}, 32), true};
                const GraphCurve rightEdge{Sampled({x + w / 2, cy - bh}, {x + w / 2 + bulge, cy}, {x + w / 2, cy + bh}, 32), true};
                std::vector<P> rim = leftEdge.points;
                // Going down the left edge and back up the right one makes a closed loop, as
                // trimmedPiece expects.
                rim.insert(rim.end(), rightEdge.points.rbegin(), rightEdge.points.rend());
                trimmedPiece(ClipToCurve(ClipToCurve(bodyPolygon, leftEdge, true), rightEdge, false), rim, patternFill,
                             s.patternEdge);
            }
            break;
        }
        case Pattern::Spots: {
            // Each spot draws three numbers in a fixed order: place along the body, height, then
            // radius. Adding a draw or changing the order moves the spots. The pose takes no part
            // in the draws, so the spots ride along with the body.
            Lcg rng(Hash(s.name));
            for (int i = 0; i < s.patternCount; ++i) {
                const double u = 0.08 + 0.8 * rng.Next();
                const double x = xt + L * u;
                const double top = YAt(topLine, x), bottom = YAt(bottomLine, x);
                // Between 12% and 82% of the way from back to belly at this x, so the centre stays
                // within the body whatever its shape.
                const double y = Lerp(top, bottom, 0.12 + 0.7 * rng.Next());
                const double r = s.patternWidth * L * (0.6 + 0.5 * rng.Next()) * Lerp(1.0, 1.25, std::min(k, 1.0));
                trimmedEllipse({x, y}, r, r, patternFill, s.patternEdge);
            }
            break;
        }
        case Pattern::Band: {
            const double w = s.patternWidth * L;
            const double y = cy - bh * 0.04;
            const double xe = xn - L * 0.12;
            // The body below the band's upper edge, above its lower edge and behind its front end.
            const GraphCurve upperEdge{Sampled({xt - 4, y - w * 0.35}, {cx, y - w * 0.75}, {xe, y - w * 0.25}, 32), false};
            // Sampled from front to rear, so that appending it to the upper edge gives a closed
            // loop.
            const GraphCurve lowerEdge{Sampled({xe, y + w * 0.2}, {cx, y + w * 0.7}, {xt - 4, y + w * 0.3}, 32), false};
            const GraphCurve frontEnd{{{xe, cy - bh * 2}, {xe, cy + bh * 2}}, true};
            std::vector<P> rim = upperEdge.points;
            rim.insert(rim.end(), lowerEdge.points.begin(), lowerEdge.points.end());
            trimmedPiece(ClipToCurve(ClipToCurve(ClipToCurve(bodyPolygon, upperEdge, true), lowerEdge, false), frontEnd, false),
                         rim, patternFill, s.patternEdge);
            break;
        }
    }
    // The sheen comes after the pattern so that it lightens stripes and spots too.
    trimmedEllipse({cx + L * 0.08, cy - ht * 0.58}, L * 0.33, ht * 0.2, "fill=\"#ffffff\" fill-opacity=\"0.3\"", false);
    svg.Path(body, "fill=\"none\" " + outlineAttr);

    // Gill arcs.
    if (k < 0.5)
        for (int g = 0; g < s.gills; ++g) {
            // Further arcs follow towards the tail, 4.5% of the body length apart.
            const double gx = xn - L * (0.3 + 0.045 * g);
            svg.Path(Mv({gx, cy - bh * 0.24}) + Qd({gx + L * 0.05, cy}, {gx - L * 0.01, cy + bh * 0.26}),
                     "fill=\"none\" stroke=\"" + s.outline.Hex() + "\" stroke-opacity=\"0.5\" stroke-width=\"" +
                         SvgWriter::Num(sw * 0.8) + "\"");
        }

    // Side fin, flapping about its root.
    if (s.pectoral > 0) {
        const double pl = s.pectoral * bh0 * (1 - 0.4 * std::min(k, 1.0));
        const P root{xn - L * 0.36, cy + bh * 0.1};
        // The fin is drawn from the origin backwards, so it turns about its root. A positive angle
        // lifts the tip; with the swim's flap of up to 16 degrees the angle runs from 2 to 34.
        svg.Open("g", Attr("transform", "translate(" + SvgWriter::Num(root.x) + " " + SvgWriter::Num(root.y) +
                                            ") rotate(" + SvgWriter::Num(18 + pose.finFlap) + ")"));
        svg.Path(Mv({0, 0}) + Cb({-pl * 0.25, -pl * 0.38}, {-pl * 0.85, -pl * 0.32}, {-pl, 0}) +
                     Cb({-pl * 0.85, pl * 0.22}, {-pl * 0.3, pl * 0.3}, {0, 0}) + "Z",
                 "fill=\"" + s.fin.Lighter(0.15).Hex() + "\" fill-opacity=\"0.92\" " + outlineAttr);
        svg.Close("g");
    }

    // Eye: white, iris looking ahead, pupil and a glint.
    const double er = s.eyeSize * bh0 * (1 + 0.25 * std::min(k, 1.0));
    // Inflation moves the eye back and up, away from the nose of the ball.
    const P eye{xn - L * Lerp(0.19, 0.24, std::min(k, 1.0)) - er * 0.3, cy - bh * Lerp(0.12, 0.2, std::min(k, 1.0))};
    svg.Circle(eye.x, eye.y, er, "fill=\"#ffffff\" " + outlineAttr);
    // Iris and pupil are shifted towards the nose, so the fish looks the way it swims.
    svg.Circle(eye.x + er * 0.18, eye.y + er * 0.04, er * 0.64, "fill=\"" + s.eyeIris.Hex() + "\"");
    svg.Circle(eye.x + er * 0.24, eye.y + er * 0.04, er * 0.36, "fill=\"#101018\"");
    svg.Circle(eye.x - er * 0.05, eye.y - er * 0.3, er * 0.22, "fill=\"#ffffff\"");
    // The brow drops towards the nose, which makes the scowl.
    if (s.angry)
        svg.Path(Mv({eye.x - er * 1.2, eye.y - er * 1.35}) + Qd({eye.x, eye.y - er * 1.05}, {eye.x + er * 1.15, eye.y - er * 0.55}),
                 "fill=\"none\" stroke=\"" + s.outline.Darker(0.3).Hex() + "\" stroke-width=\"" + SvgWriter::Num(er * 0.45) +
                     "\"");
    if (s.kind == Kind::Player)
        svg.Ellipse(eye.x - er * 0.2, eye.y + er * 1.55, er * 0.65, er * 0.32, "fill=\"#ff6f91\" fill-opacity=\"0.45\"");

    const std::string white = "fill=\"#ffffff\" stroke=\"" + s.outline.Hex() + "\" stroke-width=\"" + SvgWriter::Num(sw * 0.4) + "\"";
    // Inhaling takes precedence over an open mouth, so the two mouths are not drawn on top of each
    // other.
    if (sk > 0.01) {
        // Inhaling: a round open mouth and streaks of water flowing into it.
        svg.Ellipse(nose.x - L * 0.02, nose.y, L * 0.055 * sk + 1, bh * 0.17 * sk + 1,
                    "fill=\"#5a0f1e\" stroke=\"" + s.bottom.Mix(Rgb(255, 120, 150), 0.5).Hex() + "\" stroke-width=\"" +
                        SvgWriter::Num(sw * 1.3) + "\"");
        // The space from the nose to 3 units short of the canvas edge, which the layout kept free
        // for a player skin.
        const double room = W - nose.x - 3;
        for (int i = 0; i < 3; ++i) {
            // The three streaks run a third of a cycle apart and wrap round: phase 0.75 with
            // offset 0.66 gives 0.41. As ph grows, a streak moves closer to the nose, draws in
            // towards its level and fades; at 0.5 it spans 65% to 35% of the room.
            const double ph = std::fmod(pose.suckPhase + i * 0.33, 1.0);
            const double x0 = nose.x + room * (0.95 - 0.6 * ph), x1 = x0 - room * 0.3;
            const double y0 = nose.y + (i - 1) * bh * 0.35 * (1 - 0.5 * ph), y1 = nose.y + (i - 1) * bh * 0.1;
            svg.Path(Mv({x0, y0}) + Qd({(x0 + x1) / 2, (y0 + y1) / 2 + (i - 1) * 2}, {x1, y1}),
                     "fill=\"none\" stroke=\"#e8fbff\" stroke-opacity=\"" + SvgWriter::Num(0.85 * (1 - 0.6 * ph)) +
                         "\" stroke-width=\"" + SvgWriter::Num(sw) + "\"");
        }
    } else if (m > 0.05) {
        if (s.teeth) {
            const auto row = [&](P from, P to, P toward) {
                const int n = 4;
                for (int i = 0; i < n; ++i) {
                    // A tooth fills 70% of its quarter of the lip, leaving small gaps between
                    // neighbours.
                    const P a = Lerp(from, to, (i + 0.15) / n), b = Lerp(from, to, (i + 0.85) / n);
                    const P mid = Lerp(a, b, 0.5);
                    // The tiny addition keeps the division below valid when the tooth's middle
                    // coincides with the target.
                    const double dx = toward.x - mid.x, dy = toward.y - mid.y, len = std::hypot(dx, dy) + 1e-9;
                    // Limited by the opening as well as the body length, so teeth shorten as the
                    // mouth closes.
                    const double tooth = std::min(gap * 0.7, L * 0.04);
                    svg.Path(Mv(a) + Ln({mid.x + dx / len * tooth, mid.y + dy / len * tooth}) + Ln(b) + "Z", white);
                }
            };
            row(corner, upperLip, lowerLip);
            row(corner, lowerLip, upperLip);
        }
    } else {
        const P end{nose.x - L * 0.1 * s.mouthSize, nose.y + bh * 0.02};
        if (s.teeth)
            for (int i = 0; i < 4; ++i) {
                // Dividing by 4.5 instead of 4 ends the last tooth at 84% of the mouth line, short
                // of its corner. The line is drawn afterwards and covers the roots.
                const P a = Lerp(nose, end, (i + 0.1) / 4.5), b = Lerp(nose, end, (i + 0.8) / 4.5);
                svg.Path(Mv(a) + Ln({(a.x + b.x) / 2, (a.y + b.y) / 2 + L * 0.025}) + Ln(b) + "Z", white);
            }
        svg.Path(Mv({nose.x - 1, nose.y}) + Qd({nose.x - L * 0.04, nose.y + bh * 0.07}, end),
                 "fill=\"none\" " + outlineAttr);
    }

    // Anglerfish lure: a stalk from the forehead with a glowing bulb.
    if (s.lure) {
        const double baseX = xn - L * 0.25;
        // The stalk's foot is set 2 units into the back, so it does not float above the curve.
        const P base{baseX, YAt(topLine, baseX) + 2};
        // The bulb follows the dorsal sway while the foot stays put, so the stalk flexes in time
        // with the swim.
        const P bulb{xn + L * 0.04 + pose.dorsalSway * L * 0.02, cy - ht - bh * 0.42 + pose.dorsalSway * bh * 0.03};
        svg.Path(Mv(base) + Qd({base.x - L * 0.02, bulb.y - bh * 0.15}, bulb),
                 "fill=\"none\" stroke=\"" + s.outline.Hex() + "\" stroke-width=\"" + SvgWriter::Num(sw * 1.2) + "\"");
        // The glow goes first, leaving the solid bulb on top of it.
        svg.Circle(bulb.x, bulb.y, bh * 0.2, "fill=\"url(#glow)\"");
        svg.Circle(bulb.x, bulb.y, bh * 0.06, "fill=\"#fffde0\" " + outlineAttr);
    }

    svg.Close("g");
    return svg.Finish();
}

}  // namespace engine::fishgen
