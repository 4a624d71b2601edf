// Draws the built-in footage. It has what effects need to show themselves: soft gradients, saturated colours, fine
// detail, straight lines, a few highlights, grain, motion and flicker.
//
// The scene is measured in picture heights from the middle of the horizon, y downwards.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "standin/clip.h"

namespace qv::standin {
namespace {

// Channels are plain numbers with 1 as full brightness. They may go above it, as the stars do with
// 1.1, because nothing is clamped until a pixel's bytes are made.
struct Colour {
    float r, g, b;

    Colour operator+(Colour c) const { return {r + c.r, g + c.g, b + c.b}; }
    Colour operator*(float f) const { return {r * f, g * f, b * f}; }
};

struct Ball {
    float x, y, radius;
    Colour colour;
};

using Balls = std::array<Ball, 3>;

// How far the horizon lies below the picture's top, so y runs from -0.6 at the top to 0.4 at the
// bottom.
constexpr float horizon = 0.6f;
constexpr float sunX = 0.3f;
constexpr float sunY = -0.3f;
constexpr Colour haze{0.95f, 0.55f, 0.3f};

// Clamping `t` lets callers pass an open ramp: `-y * 3 - 0.7f` stays at 0 down to the horizon from
// y = -0.23, and at 1 above y = -0.57.
Colour mix(Colour a, Colour b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a * (1 - t) + b * t;
}

float square(float v) { return v * v; }
// Rounds down, not towards zero: a plain cast would put -0.5 and 0.5 into the same cell, and x is
// negative in the left half.
int cell(float v) { return int(std::floor(v)); }

/// From 0 to 1, and the same for the same arguments.
float chance(int a, int b) {
    // Unsigned arithmetic, since these products are meant to wrap and an `int` must not overflow.
    std::uint32_t h = std::uint32_t(a) * 0x9E3779B1u + std::uint32_t(b) * 0x85EBCA77u + 0x1234567u;
    h = (h ^ h >> 15) * 0x2C1B3C6Du;
    h = (h ^ h >> 12) * 0x297A2D39u;
    // The 24 bits kept fit a float exactly, so the result stays below 1.
    return float(h >> 8) * 0x1p-24f;
}

// Blends the values at the two ends of a cell. Neighbouring cells share an end, so the curve has
// no jumps; `seed` picks another curve.
float noise(float x, int seed) {
    return std::lerp(chance(cell(x), seed), chance(cell(x) + 1, seed), x - std::floor(x));
}

Colour sky(float x, float y) {
    const float fromSun = square(x - sunX) + square(y - sunY);
    if (fromSun < square(0.045f)) return {0.98f, 0.88f, 0.62f};

    constexpr float starGrid = 9;
    const int i = cell(x * starGrid);
    const int j = cell(y * starGrid);
    // Each grid cell has one place for a star, 0.1 to 0.9 across it. With a radius of 0.03 the
    // star never reaches the cell's edge, so looking at one cell is enough.
    const float fromStar = square(x * starGrid - float(i) - 0.1f - 0.8f * chance(i, j)) +
                           square(y * starGrid - float(j) - 0.1f - 0.8f * chance(j, i));
    if (y < -0.34f && chance(i + 99, j) < 0.45f && fromStar < square(0.03f)) return {1.1f, 1.1f, 1.1f};

    const Colour dusk = mix(mix(haze, {0.55f, 0.22f, 0.45f}, -y * 3.2f), {0.04f, 0.07f, 0.26f}, -y * 3 - 0.7f);
    return dusk + Colour{0.5f, 0.33f, 0.1f} * (1 / (1 + 110 * fromSun));
}

std::optional<Colour> town(float x, float y) {
    constexpr float housesPerHeight = 13;
    const int house = cell(x * housesPerHeight);
    // Squaring makes tall houses rarer than low ones. Roofs reach up to -0.33 on the left and
    // -0.11 on the right.
    const float roof = -0.03f - (x < 0.05f ? 0.3f : 0.08f) * square(chance(house, 7));
    if (y < roof) return std::nullopt;

    const float across = x * housesPerHeight * 6;
    const float down = (y - roof) * 56;
    // A house has six columns, the first left without windows. Rows are counted from the roof, so
    // they differ from house to house.
    const bool inWindow =
        cell(across) % 6 != 0 && across - std::floor(across) < 0.55f && down - std::floor(down) > 0.5f;
    if (inWindow && chance(cell(across), cell(down)) < 0.45f) return Colour{0.88f, 0.72f, 0.32f};
    return Colour{0.07f, 0.07f, 0.15f} * (0.7f + chance(house, 3));
}

Colour distance(float x, float y) {
    if (const auto house = town(x, y)) return *house;
    // Three curves, each finer and lower than the last, make the ridge. It is hidden by the houses
    // and hides the sky.
    const float ridge = -0.08f - 0.15f * noise(x * 4, 1) - 0.04f * noise(x * 17, 2) - 0.012f * noise(x * 60, 3);
    return y > ridge ? mix({0.5f, 0.26f, 0.35f}, {0.24f, 0.13f, 0.32f}, -y * 5) : sky(x, y);
}

Colour floor(float x, float y, const Balls& balls) {
    // Perspective: depth falls from nearly 17 at the horizon to about 2.2 at the bottom. The 0.06
    // keeps it finite at y = 0.
    const float depth = 1 / (y + 0.06f);
    // Compared with 0, not 1, because an odd negative sum leaves a remainder of -1.
    const bool light = (cell(x * depth * 2.2f) + cell(depth * 1.6f)) % 2 != 0;
    Colour colour = mix(haze * 0.75f, light ? Colour{0.72f, 0.68f, 0.62f} : Colour{0.05f, 0.2f, 0.26f}, 0.25f + y * 5);
    for (const Ball& ball : balls) {
        // A flat shadow around the point below the ball. It ends where `fromFoot` is 4/3: about
        // 1.15 radii to the side, but a third of a radius up or down.
        const float fromFoot = (square(x - ball.x) + 12 * square(y - ball.y - ball.radius)) / square(ball.radius);
        colour = colour * std::min(0.2f + 0.6f * fromFoot, 1.0f);
    }
    return colour;
}

std::optional<Colour> surface(const Ball& ball, float x, float y) {
    const float nx = (x - ball.x) / ball.radius;
    const float ny = (y - ball.y) / ball.radius;
    const float fromMiddle = nx * nx + ny * ny;
    // Leaving here also keeps the square root below from a negative argument.
    if (fromMiddle >= 1) return std::nullopt;
    // The three factors form a direction of length 1, from the upper right and the front, so `lit`
    // does not pass 1 beyond rounding.
    const float lit = std::max(0.4f * nx - 0.55f * ny + 0.7331f * std::sqrt(1 - fromMiddle), 0.0f);
    return ball.colour * (0.15f + 0.8f * lit) + Colour{1, 1, 1} * std::pow(lit, 120.0f) +
           haze * (0.25f * std::pow(fromMiddle, 6.0f));
}

// The first ball in the list that covers the point wins, so the rolling one passes in front of the
// others.
Colour scene(float x, float y, const Balls& balls) {
    for (const Ball& ball : balls) {
        if (const auto colour = surface(ball, x, y)) return *colour;
    }
    return y > 0 ? floor(x, y, balls) : distance(x, y);
}

Picture drawFrame(Size size, int frame) {
    const Balls balls{{{-0.05f + 0.5f * std::sin(float(frame) * 0.06f), 0.17f, 0.15f, {0.9f, 0.1f, 0.12f}},
                       {0.46f, 0.11f, 0.1f, {0.1f, 0.4f, 0.95f}},
                       {-0.47f, 0.09f, 0.08f, {0.15f, 0.8f, 0.25f}}}};
    // Frame 0 keeps the plain exposure; the others vary from 0.78 to 1.06.
    const float exposure = frame == 0 ? 1 : 0.78f + 0.28f * chance(frame, 11);
    const float pixel = 1 / float(size.height);
    const int middle = size.width / 2;

    Picture picture(size);
    for (int py = 0; py < size.height; ++py) {
        for (int px = 0; px < size.width; ++px) {
            Colour sum{};
            // Four samples a pixel smooth the edges.
            for (const float dy : {0.25f, 0.75f}) {
                for (const float dx : {0.25f, 0.75f})
                    sum = sum + scene((float(px - middle) + dx) * pixel, (float(py) + dy) * pixel - horizon, balls);
            }
            // From -2 to 3 levels, the same for all three channels. Adding whole widths gives each
            // frame its own stretch of values, so the grain changes from frame to frame.
            const float grain = 5 * chance(px + frame * size.width, py) - 2;
            const auto level = [&](float v) {
                // `v` is the sum of four samples. The clamp must come before the cast, which is
                // undefined for a float that a byte cannot hold.
                return std::uint8_t(std::clamp(v / 4 * exposure * 255 + grain, 0.0f, 255.0f));
            };
            picture.at(px, py) = {255, level(sum.r), level(sum.g), level(sum.b)};
        }
    }
    return picture;
}

}  // namespace

std::shared_ptr<Clip> builtInClip(Size size) {
    // `size` is captured by value because the clip calls this long after the function has
    // returned.
    return std::make_shared<Clip>(Clip::stillLength, [size](int frame) { return drawFrame(size, frame); });
}

}  // namespace qv::standin
