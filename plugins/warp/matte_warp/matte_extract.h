// Reduces a matte to one value a pixel, from 0 to 255.
#pragma once

#include "imaging/copy.h"

namespace qv::matte_warp {

/// Takes the channel as it goes, so that no converted copy of the matte is needed.
class MatteExtractOperation final : public Operation<Map8, IntMap> {
public:
    explicit MatteExtractOperation(MatteChannel channel) : channel_(channel) {}

private:
    void processBand(const Map8& matte, IntMap& values) override {
        const auto extract = [&](auto valueOf) { transformBand(values, valueOf, matte); };
        switch (channel_) {
            case MatteChannel::Luminance: return extract([](Pixel8 p) { return p.colourSum() / 3; });
            case MatteChannel::InvertedLuminance: return extract([](Pixel8 p) { return (765 - p.colourSum()) / 3; });
            case MatteChannel::Alpha: return extract([](Pixel8 p) { return p.alpha(); });
            default: return extract([](Pixel8 p) { return 255 - p.alpha(); });
        }
    }

    MatteChannel channel_;
};

}  // namespace qv::matte_warp
