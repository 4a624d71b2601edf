/*
 * Fills each band with matte pixels converted from the source.
 */
#include "imaging/copy.h"

namespace qv {

void ChannelConvertOperation::processBand(const Map8& src, Map8& dst) {
    const bool fromAlpha = mode_ != MatteChannel::InvertedLuminance;
    // XOR with all ones turns each byte v into 255 - v.
    const std::uint32_t inversion = mode_ == MatteChannel::Alpha ? 0 : ~0u;
    const auto convert = [=](Pixel8 p) { return Pixel8{(fromAlpha ? Pixel8::filled(p.alpha()) : p).word ^ inversion}; };
    transformBand(dst, convert, src);
}

}  // namespace qv
