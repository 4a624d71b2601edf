// The formula of each blend method, for one pixel.
//
// A kernel takes the source-side operand first. It is called with two `Pixel8`s, and then works in integers, or with
// two `Pixel4f`s that gains may have taken beyond 255.
#pragma once

#include <cstdlib>

#include "filters/blur_blend/colour_models.h"
#include "imaging/fuzzy.h"

namespace qv::blend {

// ---- What lets one formula serve both kinds of pixel

inline Pixel8 toBytes(Pixel8 p) { return p; }
inline Pixel8 toBytes(const Pixel4f& p) { return Pixel8::clamped(p); }
inline int toByte(int v) { return std::min(std::max(v, 0), 255); }
inline int toByte(float v) { return toLevel(v); }
inline int alphaOf(Pixel8 p) { return p.alpha(); }
inline float alphaOf(const Pixel4f& p) { return p.a; }
inline int over255(int v) { return v / 255; }
inline float over255(float v) { return v * oneOver255; }
inline Yuv<int> yuvOf(Pixel8 p) { return rgbToYuvInt(rgbOf(p)); }
inline Yuv<float> yuvOf(const Pixel4f& p) { return rgbToYuvFloat(rgbOf(p)); }
inline Hsv hsvOf(Pixel8 p) { return rgbToHsv(rgbOf(p)); }
inline Hsv hsvOf(const Pixel4f& p) { return rgbToHsv({toInt(p.r), toInt(p.g), toInt(p.b)}); }

/// `colour` for red, green and blue and `alpha` for alpha, each result taken to a byte.
template <class P, class Colour, class Alpha>
Pixel8 channelwise(const P& s, const P& e, Colour colour, Alpha alpha) {
    const auto p = rgbOf(s);
    const auto q = rgbOf(e);
    return Pixel8::fromInts(toByte(alpha(alphaOf(s), alphaOf(e))), toByte(colour(p.r, q.r)), toByte(colour(p.g, q.g)),
                            toByte(colour(p.b, q.b)));
}

template <class P, class F>
Pixel8 channelwise(const P& s, const P& e, F f) {
    return channelwise(s, e, f, f);
}

inline constexpr auto smaller = [](auto a, auto b) { return std::min(a, b); };
inline constexpr auto larger = [](auto a, auto b) { return std::max(a, b); };

template <class P>
Pixel8 fromYuv(const P& lumaFrom, const P& chromaFrom, const P& alphaFrom) {
    Pixel8 out = Pixel8::filled(toByte(alphaOf(alphaFrom)));
    const auto chroma = yuvOf(chromaFrom);
    yuvToPixel8(out, yuvOf(lumaFrom).y, chroma.u, chroma.v);
    return out;
}

/// `choose` makes the result's HSV out of those of the two operands.
template <class P, class Choose>
Pixel8 fromHsv(const P& p, const P& q, Choose choose) {
    const Rgb<int> c = hsvToRgb(choose(hsvOf(p), hsvOf(q)));
    return Pixel8::fromInts(toByte(alphaOf(p)), toByte(c.r), toByte(c.g), toByte(c.b));
}

// ---- The kernels that fade an operand

inline constexpr auto luminance = [](auto p, auto q) { return fromYuv(p, q, p); };
inline constexpr auto chroma = [](auto p, auto q) { return fromYuv(q, p, p); };

// Grey has no hue to give, so it stays grey.
inline constexpr auto hue = [](auto p, auto q) {
    return fromHsv(p, q, [](Hsv a, Hsv b) { return Hsv{a.h, a.s == 0 ? 0 : b.s, b.v}; });
};
inline constexpr auto saturation = [](auto p, auto q) {
    return fromHsv(p, q, [](Hsv a, Hsv b) { return Hsv{b.h, b.s == 0 ? 0 : a.s, b.v}; });
};
inline constexpr auto value = [](auto p, auto q) {
    return fromHsv(p, q, [](Hsv a, Hsv b) { return Hsv{b.h, b.s, a.v}; });
};
inline constexpr auto colour = [](auto p, auto q) {
    return fromHsv(p, q, [](Hsv a, Hsv b) { return Hsv{a.h, a.s, b.v}; });
};

inline constexpr auto darken = [](auto p, auto q) { return toBytes(p.colourSum() < q.colourSum() ? p : q); };
inline constexpr auto lighten = [](auto p, auto q) { return toBytes(p.colourSum() > q.colourSum() ? p : q); };
inline constexpr auto channelMin = [](auto p, auto q) { return channelwise(p, q, smaller); };
inline constexpr auto channelMax = [](auto p, auto q) { return channelwise(p, q, larger); };

// ---- The kernels that fade their result

inline constexpr auto screen = [](auto s, auto e) {
    return channelwise(
        s, e, [](auto a, auto b) { return 255 - over255((255 - a) * (255 - b)); }, larger);
};
inline constexpr auto multiply = [](auto s, auto e) {
    return channelwise(
        s, e, [](auto a, auto b) { return over255(a * b); }, smaller);
};
inline constexpr auto add = [](auto s, auto e) { return channelwise(s, e, [](auto a, auto b) { return a + b; }); };
inline constexpr auto subtract = [](auto s, auto e) { return channelwise(s, e, [](auto a, auto b) { return a - b; }); };
inline constexpr auto difference = [](auto s, auto e) {
    return channelwise(s, e, [](auto a, auto b) { return std::abs(a - b); });
};
inline constexpr auto extrapolate = [](auto s, auto e) {
    return channelwise(s, e, [](auto a, auto b) { return 2 * a - b; });
};

/// The first operand over the second.
inline constexpr auto composite = [](auto s, auto e) {
    return channelwise(
        s, e, [cover = alphaOf(s)](auto a, auto b) { return over255((a - b) * cover) + b; },
        [](auto a, auto b) { return a + b - over255(a * b); });
};

struct Logic {
    LogicOp op;
    /// A result that is going to be faded is formed in double precision.
    bool faded;

    Pixel8 operator()(Pixel8 s, Pixel8 e) const { return fuzzy(op, s, e, 255); }
    Pixel8 operator()(const Pixel4f& s, const Pixel4f& e) const {
        if (faded && op != LogicOp::And) return toBytes(fuzzy(op, s, e, 255));
        return channelwise(s, e, [this](float a, float b) {
            return fuzzyChannel(op, a, b, 255.0f, [](float v) { return over255(v); });
        });
    }
};

}  // namespace qv::blend
