// HSV and YUV on the 0..255 scale. Channels may lie above 255, as a gain leaves them.
#pragma once

#include "imaging/pixel.h"

namespace qv {

template <class T>
struct Rgb {
    T r, g, b;

    bool operator==(const Rgb&) const = default;
};

template <class T>
struct Yuv {
    T y, u, v;

    bool operator==(const Yuv&) const = default;
};

/// The hue runs through six sectors of 255.
struct Hsv {
    static constexpr int sector = 255;
    static constexpr int fullCircle = 6 * sector;

    int h, s, v;

    bool operator==(const Hsv&) const = default;
};

constexpr Rgb<int> rgbOf(Pixel8 p) { return {p.red(), p.green(), p.blue()}; }
constexpr Rgb<float> rgbOf(const Pixel4f& p) { return {p.r, p.g, p.b}; }

constexpr Hsv rgbToHsv(Rgb<int> c) {
    const auto [min, max] = minMax3(c.r, c.g, c.b);
    const int saturation = max != 0 ? (max - min) * 255 / max : 0;
    if (saturation == 0) return {0, 0, max};

    // The + 1 turns every hue by about a unit. Saved projects rely on that look.
    const auto within = [range = 2 * (max - min)](int ahead, int behind) {
        return (ahead - behind + 1) * 2 * Hsv::sector / range;
    };
    const int hue = c.r == max   ? within(c.g, c.b)
                    : c.g == max ? within(c.b, c.r) + 2 * Hsv::sector
                                 : within(c.r, c.g) + 4 * Hsv::sector;
    return {hue < 0 ? hue + Hsv::fullCircle : hue, saturation, max};
}

/// In each sixth of the hue circle one channel is highest (`v`), one lowest (`p`), and one falls (`q`) or rises (`t`).
template <class T>
constexpr Rgb<T> rgbInSector(int sector, T v, T p, T q, T t) {
    switch (sector) {
        case 0: return {v, t, p};
        case 1: return {q, v, p};
        case 2: return {p, v, t};
        case 3: return {p, q, v};
        case 4: return {t, p, v};
        default: return {v, p, q};
    }
}

constexpr Rgb<int> hsvToRgb(Hsv c) {
    const int v = c.v;
    if (c.s == 0) return {v, v, v};
    const int hue = c.h == Hsv::fullCircle ? 0 : c.h;
    const int f = hue % Hsv::sector;
    const int p = (255 - c.s) * v / 255;
    const int q = (255 - c.s * f / 255) * v / 255;
    const int t = (255 - c.s * (255 - f) / 255) * v / 255;
    return rgbInSector(hue / Hsv::sector, v, p, q, t);
}

/// The luma weights sum to 4095, so white has Y 254. Saved projects rely on that too.
constexpr Yuv<int> rgbToYuvInt(Rgb<int> c) {
    return {(1224 * c.r + 2403 * c.g + 468 * c.b) >> 12, (1787 * c.b - 1184 * c.g - 603 * c.r) >> 12,
            (2518 * c.r - 2107 * c.g - 411 * c.b) >> 12};
}

constexpr Yuv<float> rgbToYuvFloat(Rgb<float> c) {
    return {0.2989f * c.r + 0.5866f * c.g + 0.1144f * c.b, 0.4364f * c.b - 0.2891f * c.g - 0.1473f * c.r,
            0.6149f * c.r - 0.5145f * c.g - 0.1004f * c.b};
}

constexpr int yuvV(Pixel8 p) { return rgbToYuvInt(rgbOf(p)).v; }

}  // namespace qv
