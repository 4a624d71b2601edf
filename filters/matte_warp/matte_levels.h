// Takes a matte from one channel of a picture and stretches it between two clip levels.
#pragma once

#include "imaging/copy.h"

namespace qv {

/// Luminance is the plain mean of red, green and blue.
enum class LevelsChannel { Alpha, Luminance };

constexpr LevelsChannel levelsChannelOf(MatteChannel channel) {
    return channel >= MatteChannel::Alpha ? LevelsChannel::Alpha : LevelsChannel::Luminance;
}

/// The levels invert nothing themselves: for these channels they need an inverted picture.
constexpr bool isInverted(MatteChannel channel) {
    return channel == MatteChannel::InvertedLuminance || channel == MatteChannel::InvertedAlpha;
}

/// Writes levels from 0 to 255.
class MatteLevelsOperation final : public Operation<Map8, IntMap> {
public:
    /// `low` becomes 0 and `high` 255, whichever is the greater. When they are equal, everything becomes 0.
    MatteLevelsOperation(LevelsChannel channel, int low, int high) : channel_(channel), low_(low), high_(high) {
        updateScale();
    }

private:
    void updateScale() { scale_ = high_ == low_ ? 0 : float(255.0 / (high_ - low_)); }
    void processBand(const Map8& src, IntMap& dst) override;

    LevelsChannel channel_;
    int low_;
    int high_;
    float scale_;
};

}  // namespace qv
