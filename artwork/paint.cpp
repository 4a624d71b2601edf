// Paints the suite's face: a lens ring shaped like a Q, and lights out of focus in the dusk.
//
//     paint FONT OUT.bmp         the About box's background
//     paint FONT OUT.bmp NAME    the title bitmap of a plug-in
#include <cstdio>
#include <random>

#include "sheet.h"

namespace qv::artwork {
namespace {

const Light night = Light::of(0x0C1024), dusk = Light::of(0x2A1A4A), paper = Light::of(0xF8F6F1);
const Light amber = Light::of(0xFFB547), rose = Light::of(0xF2567F), violet = Light::of(0x8F6BFF);
const Light aqua = Light::of(0x3FD0E0), mist = Light::of(0xA9B0D0);

float saturate(float value) { return std::clamp(value, 0.0f, 1.0f); }

/// The share of a pixel that a shape covers, from the distance to its outline (negative inside).
float coverage(float distance, float softness = 1) { return saturate(0.5f - distance / softness); }

/// The suite's colours, from warm at 0 to cool at 1.
Light spectrum(float position) {
    const Light stops[] = {amber, rose, violet, aqua};
    const float scaled = saturate(position) * 3;
    const int stop = std::min(int(scaled), 2);
    return mix(stops[stop], stops[stop + 1], scaled - float(stop));
}

struct Band {
    float width, height;
};

/// The dark ground at the top of the sheet. Its lights gather on the right, away from the lettering.
void paintDusk(Sheet& sheet, Band band, unsigned seed) {
    sheet.paint([&](float x, float y, Light old) {
        return y < band.height ? mix(night, dusk, std::pow(x / band.width, 2.0f)) : old;
    });
    std::mt19937 random(seed);
    const auto next = [&] { return float(random() % 1024) / 1024; };
    constexpr int lightCount = 26;
    for (int i = 0; i < lightCount; ++i) {
        const float along = (float(i) + next()) / lightCount;
        const float centreX = band.width * (0.66f + 0.36f * std::sqrt(along));
        const float centreY = band.height * next();
        const float nearness = std::pow(next(), 2.0f);
        const float radius = band.height * (0.04f + 0.26f * nearness);
        const Light glow = spectrum(next()) * ((0.04f + 0.2f * along) * (1.15f - nearness));
        sheet.paint([&](float x, float y, Light old) {
            if (y >= band.height) return old;
            const float distance = std::hypot(x - centreX, y - centreY);
            const float brightRim = 0.7f + 0.3f * std::pow(saturate(distance / radius), 4.0f);
            return old + glow * (brightRim * coverage(distance - radius, 1 + 1.5f * nearness));
        });
    }
}

void paintRule(Sheet& sheet, float width, float top, float thickness) {
    sheet.paint(
        [&](float x, float y, Light old) { return y > top && y < top + thickness ? spectrum(x / width) : old; });
}

/// A ring, and a stroke with round ends that cuts through it at the lower right.
void paintEmblem(Sheet& sheet, float centreX, float centreY, float radius) {
    const float halfStroke = radius * 0.15f;
    sheet.paint([&](float x, float y, Light old) {
        const float u = x - centreX, v = y - centreY;
        const float onTail = std::clamp((u + v) / 2, radius * 0.36f, radius * 0.98f);
        const float toTail = std::hypot(u - onTail, v - onTail) - halfStroke;
        const float toRing = std::abs(std::hypot(u, v) - radius) - halfStroke;
        const Light colour = spectrum(0.5f + (u + v) / (2.8f * radius));
        const Light halo = old + colour * (0.05f * std::exp(-std::max(toRing, 0.0f) / (0.16f * radius)));
        const Light ring = mix(halo, colour, coverage(std::max(toRing, 0.8f * halfStroke - toTail)));
        return mix(ring, paper, coverage(toTail));
    });
}

/// Each plug-in has a scatter of lights of its own.
unsigned seedOf(std::string_view name) {
    unsigned seed = 0;
    for (const char letter : name) seed = seed * 31 + unsigned(letter);
    return seed;
}

Sheet title(const Typeface& face, std::string_view name) {
    Sheet sheet(300, 50);
    paintDusk(sheet, {300, 50}, seedOf(name));
    paintRule(sheet, 300, 48, 2);
    paintEmblem(sheet, 26, 23.5f, 13);
    sheet.write(face, "QUORVALEN", 54, 15, {.size = 8.2f, .spacing = 3, .ink = mist});
    sheet.write(face, name, 53, 37, {.size = 21, .spacing = 0.2f, .ink = paper});
    return sheet;
}

/// The About box writes in black from (90, 100) down to y = 440, so all of that is plain paper.
Sheet splash(const Typeface& face) {
    Sheet sheet(500, 500);
    sheet.paint([](float x, float y, Light) {
        // Ripples spread from beyond the lower left corner and die out before they reach the text.
        const float distance = std::hypot(x + 20, y - 520);
        const float ripple = coverage(std::abs(std::remainder(distance, 11.0f)) - 0.6f);
        const Light ground = mix(paper, Light::of(0xE9E6F2), std::pow(y / 500, 3.0f));
        return mix(ground, spectrum(distance / 150), 0.8f * ripple * saturate(1 - distance / 150));
    });
    paintDusk(sheet, {500, 80}, seedOf("Quorvalen"));
    paintRule(sheet, 500, 80, 3);
    paintRule(sheet, 500, 497, 3);
    paintEmblem(sheet, 46, 39, 21);
    sheet.write(face, "QUORVALEN", 89, 43, {.size = 27, .spacing = 6, .ink = paper});
    sheet.write(face, "effects for the moving picture", 90, 62, {.size = 11, .spacing = 1.65f, .ink = mist});
    return sheet;
}

}  // namespace
}  // namespace qv::artwork

int main(int argc, char** argv) try {
    using namespace qv::artwork;
    if (argc != 3 && argc != 4) throw std::runtime_error("usage: paint FONT OUT.bmp [NAME]");
    const Typeface face(argv[1]);
    (argc == 4 ? title(face, argv[3]) : splash(face)).save(argv[2]);
} catch (const std::exception& error) {
    std::fprintf(stderr, "paint: %s\n", error.what());
    return 1;
}
