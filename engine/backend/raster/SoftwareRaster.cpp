#include "engine/backend/raster/SoftwareRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// x * m / 255, rounded, for x and m in 0..255.
inline std::uint32_t Mul8(std::uint32_t x, std::uint32_t m) {
    const std::uint32_t t = x * m + 128;
    return (t + (t >> 8)) >> 8;
}

// Premultiplied `s` over `d`: every channel of `d` scaled by s's transparency, two channels at a time
// in 16-bit lanes, then `s` added. Exact for clear and opaque `s` as well.
inline std::uint32_t Over(std::uint32_t s, std::uint32_t d) {
    const std::uint32_t ia = 255 - (s >> 24);
    std::uint32_t rb = (d & 0x00FF00FFu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t ag = ((d >> 8) & 0x00FF00FFu) * ia + 0x00800080u;
    ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
    return s + (rb | ag);
}

// One premultiplied pixel stored or blended; a clear one leaves the target as it was.
template <bool Blend>
inline void Put(std::uint32_t& d, std::uint32_t s) {
    if constexpr (!Blend) {
        d = s;
    } else {
        const std::uint32_t a = s >> 24;
        if (a == 255)
            d = s;
        else if (a != 0)
            d = Over(s, d);
    }
}

inline std::uint32_t Premultiplied(const raster::Colour& c) {
    return (std::uint32_t{c.a} << 24) | (Mul8(c.r, c.a) << 16) | (Mul8(c.g, c.a) << 8) | Mul8(c.b, c.a);
}

// A colour multiplied into premultiplied pixels: their colour by the colour times its alpha, their
// alpha by its alpha.
struct Modulation {
    std::uint32_t r = 255, g = 255, b = 255, a = 255;

    static Modulation Of(const raster::Colour& c) { return {Mul8(c.r, c.a), Mul8(c.g, c.a), Mul8(c.b, c.a), c.a}; }
    bool identity() const { return (r & g & b & a) == 255; }
    std::uint32_t operator()(std::uint32_t p) const {
        return (Mul8(p >> 24, a) << 24) | (Mul8((p >> 16) & 0xFF, r) << 16) | (Mul8((p >> 8) & 0xFF, g) << 8) |
               Mul8(p & 0xFF, b);
    }
};

// Four pixels at a time where SSE2 is there (every x86-64): the same arithmetic as Over, Mul8 and Put
// above, lane for lane, so a row's result does not depend on where its groups of four fall. Rows are
// drawn four pixels at a time and the rest one by one.
#if defined(__SSE2__)
constexpr int kLanes = 4;

inline __m128i Load4(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(std::uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Gather4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return _mm_setr_epi32(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
}

// x * m / 255 rounded in each 16-bit lane.
inline __m128i Div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

inline __m128i Over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    __m128i ia = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
    ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));  // each pixel's in both of its 16-bit halves
    const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(ia, ia)));
    const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(ia, ia)));
    return _mm_adds_epu8(s, _mm_packus_epi16(lo, hi));
}

// The modulation's factors in the order of a pixel's bytes (blue first), twice.
inline __m128i Factors(const Modulation& m) {
    return _mm_setr_epi16(static_cast<short>(m.b), static_cast<short>(m.g), static_cast<short>(m.r),
                          static_cast<short>(m.a), static_cast<short>(m.b), static_cast<short>(m.g),
                          static_cast<short>(m.r), static_cast<short>(m.a));
}

inline __m128i Mul4(__m128i p, __m128i factors) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), factors));
    const __m128i hi = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), factors));
    return _mm_packus_epi16(lo, hi);
}

// Four pixels modulated (when Modulate) and stored or blended; a group all clear is passed over
// before it is modulated.
template <bool Blend, bool Modulate>
inline void Draw4(std::uint32_t* d, __m128i p, [[maybe_unused]] __m128i factors) {
    if constexpr (Blend) {
        const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, alphaBits), _mm_setzero_si128())) == 0xFFFF) return;
        if constexpr (Modulate) p = Mul4(p, factors);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(p, alphaBits), alphaBits)) != 0xFFFF) p = Over4(p, Load4(d));
    } else if constexpr (Modulate) {
        p = Mul4(p, factors);
    }
    Store4(d, p);
}
#else
constexpr int kLanes = 0;
#endif

// `v` held to lo..hi; an undefined `v` is taken as lo.
inline double Hold(double v, double lo, double hi) { return v > lo ? (v < hi ? v : hi) : lo; }

// The whole number at or below `v`, which must be well inside the integer's range. (std::floor is a
// library call where the processor has no rounding instruction; this is drawn for every row.)
template <typename Int>
inline Int Floor(double v) {
    const auto t = static_cast<Int>(v);  // towards zero
    return t - static_cast<Int>(static_cast<double>(t) > v);
}

// The first pixel whose centre is at or past `v`: a shape from a to b covers pixels First(a) up to,
// not including, First(b). Far-off and undefined values are held to a range ints can take.
inline int First(double v) {
    constexpr double kFar = 1 << 28;
    return -Floor<int>(0.5 - Hold(v, -kFar, kFar));  // ceil(v - 0.5)
}

#if defined(__SSE2__)
using Lanes = __m128i;  // a modulation's factors, four pixels' worth
#else
struct Lanes {};
inline Lanes Factors(const Modulation&) { return {}; }
#endif

// One to one: `s` runs forwards, or backwards from its last pixel when mirrored. `factors` are m's.
template <bool Blend, bool Modulate, bool Mirror>
inline void CopyPixels(std::uint32_t* d, const std::uint32_t* s, int n, const Modulation& m, [[maybe_unused]] Lanes factors) {
    if constexpr (!Blend && !Modulate && !Mirror) {
        std::memcpy(d, s, static_cast<std::size_t>(n) * sizeof *d);
    } else {
        int i = 0;
#if defined(__SSE2__)
        for (; i + kLanes <= n; i += kLanes) {
            __m128i p = Mirror ? _mm_shuffle_epi32(Load4(s - i - 3), _MM_SHUFFLE(0, 1, 2, 3)) : Load4(s + i);
            Draw4<Blend, Modulate>(d + i, p, factors);
        }
#endif
        for (; i < n; ++i) {
            const std::uint32_t p = Mirror ? *(s - i) : s[i];
            Put<Blend>(d[i], Modulate ? m(p) : p);
        }
    }
}

template <bool Blend, bool Modulate, bool Mirror>
void CopyRow(std::uint32_t* d, const std::uint32_t* s, int n, const Modulation& m) {
    CopyPixels<Blend, Modulate, Mirror>(d, s, n, m, Factors(m));
}

// One to one along the runs of a row (see Runs): clear stretches skipped, opaque ones stored (unless
// faded), the rest blended. The runs are in texels, [from, to) of them showing; texel x goes to
// out[origin + x], or mirrored to out[origin - x].
template <bool Modulate, bool Mirror, bool Fade>
void RunsRow(std::uint32_t* out, const std::uint32_t* in, const SoftwareRaster::Run* run,
             const SoftwareRaster::Run* end, int from, int to, int origin, const Modulation& m) {
    const Lanes factors = Factors(m);
    for (; run != end; ++run) {
        const int a = std::max(run->x0, from), b = std::min(run->x1, to);
        if (b <= a) continue;
        std::uint32_t* o = Mirror ? out + (origin - (b - 1)) : out + (origin + a);
        const std::uint32_t* s = Mirror ? in + (b - 1) : in + a;
        if (run->opaque && !Fade)
            CopyPixels<false, Modulate, Mirror>(o, s, b - a, m, factors);
        else
            CopyPixels<true, Modulate, Mirror>(o, s, b - a, m, factors);
    }
}

using RunsFn = void (*)(std::uint32_t*, const std::uint32_t*, const SoftwareRaster::Run*, const SoftwareRaster::Run*,
                        int, int, int, const Modulation&);

template <bool Modulate, bool Mirror>
RunsFn PickRuns(bool fade) {
    return fade ? RunsRow<Modulate, Mirror, true> : RunsRow<Modulate, Mirror, false>;
}

RunsFn PickRuns(bool modulate, bool mirror, bool fade) {
    if (modulate) return mirror ? PickRuns<true, true>(fade) : PickRuns<true, false>(fade);
    return mirror ? PickRuns<false, true>(fade) : PickRuns<false, false>(fade);
}

using CopyFn = void (*)(std::uint32_t*, const std::uint32_t*, int, const Modulation&);

template <bool Mirror>
CopyFn PickCopy(bool blend, bool modulate) {
    if (blend) return modulate ? CopyRow<true, true, Mirror> : CopyRow<true, false, Mirror>;
    return modulate ? CopyRow<false, true, Mirror> : CopyRow<false, false, Mirror>;
}

// Upright and stretched, nearest: each column reads the texel its table names.
template <bool Blend, bool Modulate>
void StretchRow(std::uint32_t* d, int n, const std::uint32_t* row, const int* taps, const Modulation& m) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i factors = Factors(m);
    for (; i + kLanes <= n; i += kLanes) {
        __m128i p = Gather4(row[taps[i]], row[taps[i + 1]], row[taps[i + 2]], row[taps[i + 3]]);
        Draw4<Blend, Modulate>(d + i, p, factors);
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t p = row[taps[i]];
        Put<Blend>(d[i], Modulate ? m(p) : p);
    }
}

using StretchFn = void (*)(std::uint32_t*, int, const std::uint32_t*, const int*, const Modulation&);

StretchFn PickStretch(bool blend, bool modulate) {
    if (blend) return modulate ? StretchRow<true, true> : StretchRow<true, false>;
    return modulate ? StretchRow<false, true> : StretchRow<false, false>;
}

// Where a row samples its picture: 16.16 fixed-point texel coordinates at its first pixel and their
// steps along it, and the texels it may read.
struct RowSampler {
    const std::uint32_t* pixels;
    int stride;
    int x0, y0, x1, y1;  // the source part, x0 <= x < x1
    std::int64_t u, v, du, dv;
};

// Nearest: the row's ends are trimmed so that every texel it reads lies in the source part.
template <bool Blend, bool Modulate>
void SampleRowNearest(std::uint32_t* d, int n, RowSampler s, const Modulation& m) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels' texel addresses at a time: x + y * stride of 16-bit halves in one multiply-add
    // (every coordinate here is inside the picture, which is far narrower than 32768 texels).
    if (s.stride < 32768 && s.y1 < 32768) {
        const __m128i factors = Factors(m);
        const __m128i strides = _mm_set1_epi32(s.stride << 16 | 1);
        const auto lane = [](std::int64_t v, std::int64_t step) {
            return _mm_setr_epi32(static_cast<int>(v), static_cast<int>(v + step), static_cast<int>(v + 2 * step),
                                  static_cast<int>(v + 3 * step));
        };
        // Each lane keeps only its own pixel's coordinate: the sums past the row's end may wrap.
        __m128i u = lane(s.u, s.du), v = lane(s.v, s.dv);
        const __m128i du = _mm_set1_epi32(static_cast<int>(4 * s.du)), dv = _mm_set1_epi32(static_cast<int>(4 * s.dv));
        alignas(16) std::int32_t at[4];
        for (; i + kLanes <= n; i += kLanes) {
            const __m128i xy = _mm_or_si128(_mm_srli_epi32(u, 16), _mm_andnot_si128(_mm_set1_epi32(0xFFFF), v));
            _mm_store_si128(reinterpret_cast<__m128i*>(at), _mm_madd_epi16(xy, strides));
            Draw4<Blend, Modulate>(d + i, Gather4(s.pixels[at[0]], s.pixels[at[1]], s.pixels[at[2]], s.pixels[at[3]]),
                                   factors);
            u = _mm_add_epi32(u, du);
            v = _mm_add_epi32(v, dv);
        }
        s.u += s.du * i;
        s.v += s.dv * i;
    }
#endif
    for (; i < n; ++i) {
        const std::uint32_t p = s.pixels[(s.v >> 16) * s.stride + (s.u >> 16)];
        Put<Blend>(d[i], Modulate ? m(p) : p);
        s.u += s.du;
        s.v += s.dv;
    }
}

// a + (b - a) * f / 256 in every channel of two premultiplied pixels.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return rb | ag;
}

// Bilinear: `u` and `v` are already half a texel back, so a texel's centre weighs fully on it.
template <bool Blend, bool Modulate>
void SampleRowSmooth(std::uint32_t* d, int n, RowSampler s, const Modulation& m) {
    for (int i = 0; i < n; ++i) {
        const std::int64_t fu = s.u >> 16, fv = s.v >> 16;
        const auto ax = static_cast<int>(std::clamp<std::int64_t>(fu, s.x0, s.x1 - 1));
        const auto bx = static_cast<int>(std::clamp<std::int64_t>(fu + 1, s.x0, s.x1 - 1));
        const auto ay = static_cast<int>(std::clamp<std::int64_t>(fv, s.y0, s.y1 - 1));
        const auto by = static_cast<int>(std::clamp<std::int64_t>(fv + 1, s.y0, s.y1 - 1));
        const auto wx = static_cast<std::uint32_t>((s.u >> 8) & 0xFF), wy = static_cast<std::uint32_t>((s.v >> 8) & 0xFF);
        const std::uint32_t* ra = s.pixels + static_cast<std::ptrdiff_t>(ay) * s.stride;
        const std::uint32_t* rb = s.pixels + static_cast<std::ptrdiff_t>(by) * s.stride;
        const std::uint32_t p = Lerp(Lerp(ra[ax], ra[bx], wx), Lerp(rb[ax], rb[bx], wx), wy);
        Put<Blend>(d[i], Modulate ? m(p) : p);
        s.u += s.du;
        s.v += s.dv;
    }
}

// Upright and stretched, filtered: each column blends its two texels by its weight (0..255), down
// the rows `a` and `b` blended by `wy` (0: `a` alone).
template <bool Blend, bool Modulate>
void StretchRowSmooth(std::uint32_t* d, int n, const std::uint32_t* a, const std::uint32_t* b, std::uint32_t wy,
                      const int* taps, const int* next, const std::uint32_t* wx, const Modulation& m) {
    for (int i = 0; i < n; ++i) {
        std::uint32_t p = Lerp(a[taps[i]], a[next[i]], wx[i]);
        if (wy != 0) p = Lerp(p, Lerp(b[taps[i]], b[next[i]], wx[i]), wy);
        Put<Blend>(d[i], Modulate ? m(p) : p);
    }
}

using SmoothFn = void (*)(std::uint32_t*, int, const std::uint32_t*, const std::uint32_t*, std::uint32_t, const int*,
                          const int*, const std::uint32_t*, const Modulation&);

SmoothFn PickSmooth(bool blend, bool modulate) {
    if (blend) return modulate ? StretchRowSmooth<true, true> : StretchRowSmooth<true, false>;
    return modulate ? StretchRowSmooth<false, true> : StretchRowSmooth<false, false>;
}

using SampleFn = void (*)(std::uint32_t*, int, RowSampler, const Modulation&);

SampleFn PickSampler(bool smooth, bool blend, bool modulate) {
    if (smooth) {
        if (blend) return modulate ? SampleRowSmooth<true, true> : SampleRowSmooth<true, false>;
        return modulate ? SampleRowSmooth<false, true> : SampleRowSmooth<false, false>;
    }
    if (blend) return modulate ? SampleRowNearest<true, true> : SampleRowNearest<true, false>;
    return modulate ? SampleRowNearest<false, true> : SampleRowNearest<false, false>;
}

// A coordinate's line along a row: at x it is base + step * x; `inverse` is 1 / step, or 0 for a
// step too small to divide by (the coordinate stays put).
struct Line {
    double step, inverse;
    explicit Line(double s) : step(s), inverse(std::fabs(s) < 1e-12 ? 0.0 : 1.0 / s) {}
    // Narrows the interval [lo, hi) to where base + step * x lies in [from, to).
    void Constrain(double base, double from, double to, double& lo, double& hi) const {
        if (inverse == 0.0) {
            if (!(base >= from && base < to)) hi = lo;  // never inside along this row
            return;
        }
        const double a = (from - base) * inverse, b = (to - base) * inverse;
        lo = std::max(lo, std::min(a, b));
        hi = std::min(hi, std::max(a, b));
    }
};

}  // namespace

// A triangle's corner: output pixels, texels, and straight colour 0..255.
struct SoftwareRaster::Corner {
    double x = 0.0, y = 0.0;
    double u = 0.0, v = 0.0;
    double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
};

SoftwareRaster::SoftwareRaster(const raster::Surface& target)
    : _pixels(static_cast<std::uint32_t*>(target.pixels)),
      _pitch(target.pitch / 4),
      _width(target.w),
      _height(target.h) {
    SetClip(nullptr);
}

std::vector<std::uint32_t> SoftwareRaster::Premultiply(const void* argb, int width, int height, int pitch) {
    std::vector<std::uint32_t> out;
    if (!argb || width <= 0 || height <= 0) return out;
    out.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(argb) + static_cast<std::ptrdiff_t>(y) * pitch);
        std::uint32_t* o = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x], a = p >> 24;
            o[x] = (a << 24) | (Mul8((p >> 16) & 0xFF, a) << 16) | (Mul8((p >> 8) & 0xFF, a) << 8) | Mul8(p & 0xFF, a);
        }
    }
    return out;
}

SoftwareRaster::Runs SoftwareRaster::FindRuns(const std::uint32_t* pixels, int width, int height) {
    Runs out;
    out.rowStart.reserve(static_cast<std::size_t>(height) + 1);
    for (int y = 0; y < height; ++y) {
        out.rowStart.push_back(static_cast<int>(out.runs.size()));
        const std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
        int x = 0;
        while (x < width) {
            const std::uint32_t a = row[x] >> 24;
            if (a == 0) {
                ++x;
                continue;
            }
            const bool opaque = a == 255;
            const int start = x;
            while (x < width && (row[x] >> 24) != 0 && ((row[x] >> 24) == 255) == opaque) ++x;
            out.runs.push_back({start, x, opaque});
        }
    }
    out.rowStart.push_back(static_cast<int>(out.runs.size()));
    return out;
}

void SoftwareRaster::Clear(const raster::Colour& c) {
    const std::uint32_t p = (std::uint32_t{c.a} << 24) | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    for (int y = 0; y < _height; ++y) std::fill_n(_pixels + static_cast<std::ptrdiff_t>(y) * _pitch, _width, p);
}

void SoftwareRaster::SetClip(const raster::Rect* clip) {
    _clipX0 = 0;
    _clipY0 = 0;
    _clipX1 = _width;
    _clipY1 = _height;
    if (!clip) return;
    _clipX0 = std::clamp(clip->x, 0, _width);
    _clipY0 = std::clamp(clip->y, 0, _height);
    _clipX1 = std::clamp(clip->x + std::max(0, clip->w), _clipX0, _width);
    _clipY1 = std::clamp(clip->y + std::max(0, clip->h), _clipY0, _height);
}

void SoftwareRaster::FillRect(const raster::FRect& dst, const raster::Colour& colour) {
    if (colour.a == 0) return;
    const int x0 = std::max(_clipX0, First(dst.x)), x1 = std::min(_clipX1, First(static_cast<double>(dst.x) + dst.w));
    const int y0 = std::max(_clipY0, First(dst.y)), y1 = std::min(_clipY1, First(static_cast<double>(dst.y) + dst.h));
    if (x1 <= x0 || y1 <= y0) return;
    const std::uint32_t p = Premultiplied(colour);
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = _pixels + static_cast<std::ptrdiff_t>(y) * _pitch;
        if (colour.a == 255) {
            std::fill(row + x0, row + x1, p);
            continue;
        }
        int x = x0;
#if defined(__SSE2__)
        const __m128i s = _mm_set1_epi32(static_cast<int>(p));
        for (; x + kLanes <= x1; x += kLanes) Store4(row + x, Over4(s, Load4(row + x)));
#endif
        for (; x < x1; ++x) row[x] = Over(p, row[x]);
    }
}

void SoftwareRaster::Copy(const Image& image, const raster::Rect& src, const raster::FRect& dst, double angle, int flip,
                          const raster::Colour& modulate, bool blend, bool smooth) {
    if (!image.pixels || !(dst.w > 0.f) || !(dst.h > 0.f) || modulate.a == 0) return;
    // The part of the picture there is, as SDL keeps a source rectangle inside its texture.
    const int sx0 = std::max(0, src.x), sy0 = std::max(0, src.y);
    const int sx1 = static_cast<int>(std::min<std::int64_t>(image.width, std::int64_t{src.x} + src.w));
    const int sy1 = static_cast<int>(std::min<std::int64_t>(image.height, std::int64_t{src.y} + src.h));
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const int sw = sx1 - sx0, sh = sy1 - sy0;

    const Modulation m = Modulation::Of(modulate);
    const bool mod = !m.identity();
    if (image.opaque && modulate.a == 255) blend = false;  // nothing would show through anyway
    const bool upright = angle == 0.0;

    const bool mirrorX = (flip & raster::kFlipHorizontal) != 0, mirrorY = (flip & raster::kFlipVertical) != 0;
    const auto texel = [&](int x, int y) { return image.pixels + static_cast<std::ptrdiff_t>(y) * image.width + x; };
    if (upright && std::fabs(dst.w - static_cast<float>(sw)) < 1e-3f && std::fabs(dst.h - static_cast<float>(sh)) < 1e-3f) {
        // One to one: straight rows.
        const int left = First(dst.x), top = First(dst.y);
        const int x0 = std::max(_clipX0, left), x1 = std::min(_clipX1, left + sw);
        const int y0 = std::max(_clipY0, top), y1 = std::min(_clipY1, top + sh);
        if (x1 <= x0 || y1 <= y0) return;
        if (image.runs && blend) {
            // Clear stretches skipped, opaque ones stored, the rest blended.
            const RunsFn row = PickRuns(mod, mirrorX, modulate.a != 255);
            // The texels x0..x1 show: [from, to).
            const int from = mirrorX ? sx1 - (x1 - left) : sx0 + (x0 - left);
            const int origin = mirrorX ? left + sx1 - 1 : left - sx0;
            for (int y = y0; y < y1; ++y) {
                const int ty = mirrorY ? sy1 - 1 - (y - top) : sy0 + (y - top);
                const auto at = static_cast<std::size_t>(ty);
                row(_pixels + static_cast<std::ptrdiff_t>(y) * _pitch, texel(0, ty),
                    image.runs->runs.data() + image.runs->rowStart[at], image.runs->runs.data() + image.runs->rowStart[at + 1],
                    from, from + (x1 - x0), origin, m);
            }
            return;
        }
        const CopyFn row = mirrorX ? PickCopy<true>(blend, mod) : PickCopy<false>(blend, mod);
        for (int y = y0; y < y1; ++y) {
            const int ty = mirrorY ? sy1 - 1 - (y - top) : sy0 + (y - top);
            const int tx = mirrorX ? sx1 - 1 - (x0 - left) : sx0 + (x0 - left);
            row(_pixels + static_cast<std::ptrdiff_t>(y) * _pitch + x0, texel(tx, ty), x1 - x0, m);
        }
        return;
    }
    if (upright) {
        // Stretched: a table of the columns' texels, then row after row.
        const int x0 = std::max(_clipX0, First(dst.x)), x1 = std::min(_clipX1, First(static_cast<double>(dst.x) + dst.w));
        const int y0 = std::max(_clipY0, First(dst.y)), y1 = std::min(_clipY1, First(static_cast<double>(dst.y) + dst.h));
        if (x1 <= x0 || y1 <= y0) return;
        const double kx = sw / static_cast<double>(dst.w), ky = sh / static_cast<double>(dst.h);
        const double back = smooth ? 0.5 : 0.0;  // filtering weighs from texel centres
        // The texel coordinate (before rounding down) of an output pixel's centre, held inside the
        // source part (a centre inside `dst` maps inside it but for rounding).
        const auto along = [&](int p, double start, double extent, double k, int t0, int t1, bool mirror) {
            double l = p + 0.5 - start;
            if (mirror) l = extent - l;
            return Hold(t0 + l * k - back, t0 - 1.0, t1);
        };
        const auto n = static_cast<std::size_t>(x1 - x0);
        _taps.resize(n);
        _nextTaps.resize(n);
        _weights.resize(n);
        for (int x = x0; x < x1; ++x) {
            const double u = along(x, dst.x, dst.w, kx, sx0, sx1, mirrorX);
            const int f = Floor<int>(u);
            const auto i = static_cast<std::size_t>(x - x0);
            _taps[i] = std::clamp(f, sx0, sx1 - 1);
            _nextTaps[i] = std::clamp(f + 1, sx0, sx1 - 1);
            _weights[i] = static_cast<std::uint32_t>(std::clamp((u - f) * 256.0, 0.0, 255.0));
        }
        const StretchFn nearest = PickStretch(blend, mod);
        const SmoothFn filtered = PickSmooth(blend, mod);
        int lastRow = -1;
        for (int y = y0; y < y1; ++y) {
            std::uint32_t* out = _pixels + static_cast<std::ptrdiff_t>(y) * _pitch + x0;
            const double v = along(y, dst.y, dst.h, ky, sy0, sy1, mirrorY);
            const int f = Floor<int>(v);
            const int ty = std::clamp(f, sy0, sy1 - 1);
            if (!smooth) {
                // An unblended row reading the texels the row above read is that row again.
                if (!blend && ty == lastRow && y > y0)
                    std::memcpy(out, out - _pitch, n * sizeof *out);
                else
                    nearest(out, static_cast<int>(n), texel(0, ty), _taps.data(), m);
                lastRow = ty;
                continue;
            }
            const int ty1 = std::clamp(f + 1, sy0, sy1 - 1);
            const auto wy = ty1 == ty ? 0u : static_cast<std::uint32_t>(std::clamp((v - f) * 256.0, 0.0, 255.0));
            filtered(out, static_cast<int>(n), texel(0, ty), texel(0, ty1), wy, _taps.data(), _nextTaps.data(),
                     _weights.data(), m);
        }
        return;
    }

    // Turned: each covered pixel's centre mapped back into the picture: undo the turn around the
    // middle of `dst`, the mirroring within it, then its stretch. A sliver under a thousandth of a
    // pixel covers no pixel's centre but by accident (and would step through texels too far apart
    // for the fixed-point steps).
    if (!(dst.w >= 1e-3f && dst.h >= 1e-3f) || !std::isfinite(angle)) return;
    const double rad = angle * 3.14159265358979323846 / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    const double w = dst.w, h = dst.h;
    const double cx = dst.x + w * 0.5, cy = dst.y + h * 0.5;
    const double fx = mirrorX ? -1.0 : 1.0, fy = mirrorY ? -1.0 : 1.0;
    const double kx = sw / w, ky = sh / h;
    const double dudx = kx * fx * c, dudy = kx * fx * s;
    const double dvdx = -ky * fy * s, dvdy = ky * fy * c;
    const double uc = sx0 + sw * 0.5, vc = sy0 + sh * 0.5;  // the texels at the middle of `dst`
    const double ex = std::fabs(c) * w * 0.5 + std::fabs(s) * h * 0.5, ey = std::fabs(s) * w * 0.5 + std::fabs(c) * h * 0.5;
    const int bx0 = std::max(_clipX0, First(cx - ex)), bx1 = std::min(_clipX1, First(cx + ex));
    const int by0 = std::max(_clipY0, First(cy - ey)), by1 = std::min(_clipY1, First(cy + ey));
    if (bx1 <= bx0 || by1 <= by0) return;

    const SampleFn sample = PickSampler(smooth, blend, mod);
    const double back = smooth ? 0.5 : 0.0;  // bilinear weighs from texel centres
    constexpr double kFixed = 65536.0;
    RowSampler rs{image.pixels, image.width, sx0, sy0, sx1, sy1, 0, 0,
                  static_cast<std::int64_t>(std::llround(dudx * kFixed)), static_cast<std::int64_t>(std::llround(dvdx * kFixed))};
    const std::int64_t u0 = std::int64_t{sx0} << 16, u1 = std::int64_t{sx1} << 16;
    const std::int64_t v0 = std::int64_t{sy0} << 16, v1 = std::int64_t{sy1} << 16;
    // Nearest reads exactly the texel under each centre: it must lie in the source part.
    const auto inside = [&](std::int64_t u, std::int64_t v) { return smooth || (u >= u0 && u < u1 && v >= v0 && v < v1); };
    const Line uLine(dudx), vLine(dvdx);
    for (int y = by0; y < by1; ++y) {
        const double py = y + 0.5 - cy;
        // u and v along this row, at pixel centre x (output pixels): base + step * x.
        const double ub = uc + dudy * py - dudx * cx, vb = vc + dvdy * py - dvdx * cx;
        double lo = bx0 + 0.5, hi = bx1 + 0.5;
        uLine.Constrain(ub, sx0, sx1, lo, hi);
        vLine.Constrain(vb, sy0, sy1, lo, hi);
        if (!(hi > lo)) continue;
        int xa = std::max(bx0, First(lo)), xb = std::min(bx1, First(hi));
        if (xb <= xa) continue;
        const double px = xa + 0.5;
        // Held a texel past the source part either side: rounding only, trimmed below.
        rs.u = Floor<std::int64_t>(Hold(ub + dudx * px - back, sx0 - 1.0, sx1 + 1.0) * kFixed);
        rs.v = Floor<std::int64_t>(Hold(vb + dvdx * px - back, sy0 - 1.0, sy1 + 1.0) * kFixed);
        // The fixed-point coordinates move in a straight line: both ends inside, all inside.
        while (xa < xb && !inside(rs.u, rs.v)) {
            ++xa;
            rs.u += rs.du;
            rs.v += rs.dv;
        }
        while (xb > xa && !inside(rs.u + rs.du * (xb - 1 - xa), rs.v + rs.dv * (xb - 1 - xa))) --xb;
        if (xb <= xa) continue;
        sample(_pixels + static_cast<std::ptrdiff_t>(y) * _pitch + xa, xb - xa, rs, m);
    }
}

void SoftwareRaster::Geometry(const Image* image, const raster::Vertex* vertices, int count, const int* indices,
                              int indexCount) {
    if (image && !image->pixels) return;
    const int n = indices ? indexCount : count;
    const double tw = image ? image->width : 0.0, th = image ? image->height : 0.0;
    const auto corner = [&](int i) {
        const raster::Vertex& v = vertices[i];
        return Corner{v.position.x, v.position.y, v.tex_coord.x * tw, v.tex_coord.y * th,
                      static_cast<double>(v.color.r), static_cast<double>(v.color.g), static_cast<double>(v.color.b),
                      static_cast<double>(v.color.a)};
    };
    for (int t = 0; t + 2 < n; t += 3) {
        const int a = indices ? indices[t] : t, b = indices ? indices[t + 1] : t + 1, c = indices ? indices[t + 2] : t + 2;
        if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
        Triangle(image, corner(a), corner(b), corner(c));
    }
}

namespace {

// One edge of a triangle. Its vertices are taken in a fixed order whatever the triangle's winding, so
// the two triangles sharing it compute the very same values; a pixel centre exactly on it goes to the
// triangle on its positive side alone.
struct Edge {
    double ax, ay, bx, by;
    double side;  // +1 or -1: the sign of the edge's function inside the triangle

    Edge(double px, double py, double qx, double qy, double ox, double oy) {
        if (py < qy || (py == qy && px < qx)) {
            ax = px, ay = py, bx = qx, by = qy;
        } else {
            ax = qx, ay = qy, bx = px, by = py;
        }
        const double o = At(ox, oy);
        side = o > 0.0 ? 1.0 : (o < 0.0 ? -1.0 : 0.0);
    }
    double At(double x, double y) const { return (bx - ax) * (y - ay) - (by - ay) * (x - ax); }
    bool Inside(double x, double y) const {
        const double e = At(x, y);
        return e * side > 0.0 || (e == 0.0 && side > 0.0);
    }
    // Where the edge crosses the row at `y`, if it does.
    bool Cross(double y, double& x) const {
        if (ay == by || y < ay || y > by) return false;
        x = ax + (y - ay) * (bx - ax) / (by - ay);
        return true;
    }
};

// An attribute's plane over the triangle: value = at0 + dx * (x - x0) + dy * (y - y0).
struct Plane {
    double at0 = 0.0, dx = 0.0, dy = 0.0;
};

template <bool Textured, bool Gradient>
void TriangleRow(std::uint32_t* d, int n, double x, double y, const SoftwareRaster::Image* image, const Plane& pu,
                 const Plane& pv, const Plane (&pc)[4], double x0, double y0, std::uint32_t flat, const Modulation& flatMod) {
    double u = 0.0, v = 0.0;
    if constexpr (Textured) {
        u = pu.at0 + pu.dx * (x - x0) + pu.dy * (y - y0);
        v = pv.at0 + pv.dx * (x - x0) + pv.dy * (y - y0);
    }
    double col[4] = {};
    if constexpr (Gradient)
        for (int k = 0; k < 4; ++k) col[k] = pc[k].at0 + pc[k].dx * (x - x0) + pc[k].dy * (y - y0);
    const bool modulate = Gradient || !flatMod.identity();
    for (int i = 0; i < n; ++i) {
        std::uint32_t p = flat;
        Modulation m = flatMod;
        if constexpr (Gradient) {
            const auto byte = [](double c) { return static_cast<std::uint8_t>(Hold(c, 0.0, 255.0) + 0.5); };
            const raster::Colour sc{byte(col[0]), byte(col[1]), byte(col[2]), byte(col[3])};
            m = Modulation::Of(sc);
            if constexpr (!Textured) p = Premultiplied(sc);
            for (int k = 0; k < 4; ++k) col[k] += pc[k].dx;
        }
        if constexpr (Textured) {
            // Held inside the picture (a centre on its edge, a steep or undefined plane).
            const int tx = static_cast<int>(Hold(u, 0.0, static_cast<double>(image->width - 1)));
            const int ty = static_cast<int>(Hold(v, 0.0, static_cast<double>(image->height - 1)));
            p = image->pixels[static_cast<std::ptrdiff_t>(ty) * image->width + tx];
            if (modulate) p = m(p);
            u += pu.dx;
            v += pv.dx;
        }
        Put<true>(d[i], p);
    }
}

}  // namespace

void SoftwareRaster::Triangle(const Image* image, const Corner& a, const Corner& b, const Corner& c) {
    const Edge edges[3] = {{a.x, a.y, b.x, b.y, c.x, c.y}, {b.x, b.y, c.x, c.y, a.x, a.y}, {c.x, c.y, a.x, a.y, b.x, b.y}};
    for (const Edge& e : edges)
        if (e.side == 0.0) return;  // no area
    // The pixels whose centres lie in the triangle's box, edges included: a centre on its right or
    // bottom edge is its own when the triangle beside it does not take it.
    const int y0 = std::max(_clipY0, First(std::min({a.y, b.y, c.y})));
    const int y1 = std::min(_clipY1, First(std::max({a.y, b.y, c.y})) + 1);
    const int xMin = std::max(_clipX0, First(std::min({a.x, b.x, c.x})));
    const int xMax = std::min(_clipX1, First(std::max({a.x, b.x, c.x})) + 1);
    if (y1 <= y0 || xMax <= xMin) return;

    const double e1x = b.x - a.x, e1y = b.y - a.y, e2x = c.x - a.x, e2y = c.y - a.y;
    const double det = e1x * e2y - e2x * e1y;
    const auto plane = [&](double fa, double fb, double fc) {
        const double f1 = fb - fa, f2 = fc - fa;
        return Plane{fa, (f1 * e2y - f2 * e1y) / det, (f2 * e1x - f1 * e2x) / det};
    };
    const bool textured = image != nullptr;
    const Plane pu = textured ? plane(a.u, b.u, c.u) : Plane{}, pv = textured ? plane(a.v, b.v, c.v) : Plane{};
    const bool gradient = a.r != b.r || a.r != c.r || a.g != b.g || a.g != c.g || a.b != b.b || a.b != c.b ||
                          a.a != b.a || a.a != c.a;
    const Plane pc[4] = {plane(a.r, b.r, c.r), plane(a.g, b.g, c.g), plane(a.b, b.b, c.b), plane(a.a, b.a, c.a)};
    const raster::Colour flatColour{static_cast<std::uint8_t>(a.r), static_cast<std::uint8_t>(a.g), static_cast<std::uint8_t>(a.b), static_cast<std::uint8_t>(a.a)};
    const std::uint32_t flat = Premultiplied(flatColour);
    const Modulation flatMod = Modulation::Of(flatColour);
    if (!gradient && flatColour.a == 0) return;

    using RowFn = void (*)(std::uint32_t*, int, double, double, const Image*, const Plane&, const Plane&,
                           const Plane(&)[4], double, double, std::uint32_t, const Modulation&);
    const RowFn row = textured ? (gradient ? TriangleRow<true, true> : TriangleRow<true, false>)
                               : (gradient ? TriangleRow<false, true> : TriangleRow<false, false>);
    const auto inside = [&](int x, double py) {
        const double px = x + 0.5;
        return edges[0].Inside(px, py) && edges[1].Inside(px, py) && edges[2].Inside(px, py);
    };
    for (int y = y0; y < y1; ++y) {
        const double py = y + 0.5;
        double lo = 0.0, hi = 0.0;
        bool any = false;
        for (const Edge& e : edges) {
            double x = 0.0;
            if (!e.Cross(py, x)) continue;
            lo = any ? std::min(lo, x) : x;
            hi = any ? std::max(hi, x) : x;
            any = true;
        }
        if (!any) continue;
        // A pixel either side of the crossings, then trimmed to the centres truly inside.
        int xa = std::max(xMin, First(lo) - 1), xb = std::min(xMax, First(hi) + 1);
        while (xa < xb && !inside(xa, py)) ++xa;
        while (xb > xa && !inside(xb - 1, py)) --xb;
        if (xb <= xa) continue;
        row(_pixels + static_cast<std::ptrdiff_t>(y) * _pitch + xa, xb - xa, xa + 0.5, py, image, pu, pv, pc, a.x, a.y,
            flat, flatMod);
    }
}

}  // namespace engine
