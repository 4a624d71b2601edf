/*
 * Does the costly arithmetic once, in the constructor, and leaves only look-ups for the pixels.
 * The law turns the two means into a table of 256 levels per channel, and processBand joins three
 * entries and the old alpha into a pixel. The tables are not written after construction, so the
 * bands can share them.
 */
#include "plugins/tools/steady/steady_corrector.h"

namespace qv::steady {
namespace {

float luminance(const MeanColour& c) { return 0.2989f * c[0] + 0.5866f * c[1] + 0.1144f * c[2]; }

// The three laws: what becomes of a level, given two means from 0 to 1.

float byGamma(float level, float current, float reference) {
    // No power moves black or white, and near them the exponent runs away.
    const auto usable = [](float mean) { return mean > 0.5f / 255 && mean < 254.5f / 255; };
    if (!usable(current) || !usable(reference)) return level;
    // The exponent takes the current mean to the reference: from 0.25 to 0.5 it is 0.5, and level
    // 64 becomes about 128.
    const auto exponent = float(std::log(double(reference)) / std::log(double(current)));
    return 255 * float(std::pow(double(level * oneOver255), double(exponent)));
}

float byGain(float level, float current, float reference) {
    return current != 0 ? level * (reference / current) : level;
}

// Means are from 0 to 1 and levels from 0 to 255, so a step from 0.4 to 0.5 adds 25.5.
float byOffset(float level, float current, float reference) { return level + 255 * (reference - current); }

auto* lawOf(SteadyMode mode) {
    switch (mode) {
        case SteadyMode::ColourGamma:
        case SteadyMode::GreyscaleGamma: return byGamma;
        case SteadyMode::ColourGain:
        case SteadyMode::GreyscaleGain: return byGain;
        default: return byOffset;
    }
}

bool isGreyscale(SteadyMode mode) {
    return mode == SteadyMode::GreyscaleGamma || mode == SteadyMode::GreyscaleGain ||
           mode == SteadyMode::GreyscaleOffset;
}

}  // namespace

SteadyCorrector::SteadyCorrector(const MeanColour& current, const MeanColour& reference, SteadyMode mode) {
    const auto law = lawOf(mode);
    for (int c = 0; const Channel channel : {Channel::Red, Channel::Green, Channel::Blue}) {
        const float from = isGreyscale(mode) ? luminance(current) : current[c];
        const float to = isGreyscale(mode) ? luminance(reference) : reference[c];
        for (int level = 0; level <= 255; ++level) {
            // Gain and offset can leave the range: a gain of 2 takes level 200 to 400, which is
            // held at 255.
            const int corrected = toInt(std::clamp(law(float(level), from, to), 0.0f, 255.0f));
            // The mask keeps one channel of the filled word, so that entries of the three tables
            // can be joined with a plain OR.
            tables_[c][level] = Pixel8::filled(corrected).word & Pixel8::maskOf(channel);
        }
        ++c;
    }
}

void SteadyCorrector::processBand(const Map8& src, Map8& dst) {
    const auto correct = [&tables = tables_](Pixel8 p) {
        return Pixel8{(p.word & Pixel8::maskOf(Channel::Alpha)) | tables[0][p.red()] | tables[1][p.green()] |
                      tables[2][p.blue()]};
    };
    transformBand(dst, correct, src);
}

}  // namespace qv::steady
