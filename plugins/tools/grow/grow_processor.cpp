/*
 * Inverts the channels a matte is taken from, and writes the finished matte out, either into all
 * four channels or into just those.
 */
#include "plugins/tools/grow/grow_processor.h"

namespace qv::grow {
namespace {

std::uint32_t maskOf(LevelsChannel channel) {
    constexpr std::uint32_t alpha = Pixel8::maskOf(Channel::Alpha);
    return channel == LevelsChannel::Alpha ? alpha : ~alpha;
}

}  // namespace

void InvertOperation::processBand(const Map8& src, Map8& dst) {
    // Flipping all bits of a byte is the same as 255 minus its value: 200 becomes 55.
    const auto invert = [mask = maskOf(channel_)](Pixel8 p) { return Pixel8{p.word ^ mask}; };
    transformBand(dst, invert, src);
}

void GrowProcessor::applyCurve() {
    writeBand([](int level) { return Pixel8::filled(level); });
}

void GrowChannelProcessor::applyCurve() {
    // The crop is opened on a view, so the input keeps its own.
    Map8 uncropped = input().view();
    uncropped.openCrop();
    const auto replace = [mask = maskOf(settings().channel)](int level, Pixel8 p) {
        return p.merged(Pixel8::filled(level), mask);
    };
    writeBand(replace, uncropped);
}

}  // namespace qv::grow
