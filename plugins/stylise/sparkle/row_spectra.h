// The first and the last half of a two-dimensional real FFT: between the rows of a picture and their spectra.
#pragma once

#include <vector>

#include "imaging/operation.h"
#include "plugins/stylise/sparkle/fft.h"

namespace qv::sparkle {

/// How many bundles of lanes it takes to hold `count` things.
constexpr int bundlesFor(int count) { return (count + fftLanes - 1) / fftLanes; }

/// Some channels of a picture, each row transformed. They lie turned on their side, ready for the transform of the
/// columns: the map's x is the picture's y, and each row of the map is a strip of eight frequencies of one channel.
struct RowSpectra {
    int fftWidth = 0;
    std::vector<Channel> channels;
    PixelMap<Complex> map;

    int stripCount() const { return bundlesFor(fftWidth / 2 + 1); }
    /// The map's row for a strip of `channels[plane]`.
    int rowOf(int plane, int strip) const { return strip * int(channels.size()) + plane; }
};

/// Makes the spectra of all rows of a picture, each read through its edge mode from column `firstColumn` on. Above
/// and below, the spectra go on by the picture's edge mode, with 0 for its edge colour.
class FftBandOperation final : public ProcessState {
public:
    explicit FftBandOperation(int firstColumn) : firstColumn_(firstColumn) {}

    /// `spectra` comes with its width and channels, and gets its map.
    void run(const Map8& picture, RowSpectra& spectra);

private:
    void processBand(const Map8& picture, RowSpectra& spectra) const;

    int firstColumn_;
};

/// Writes the region of a picture from spectra, scaled and then limited to 0..255; the channels that they lack
/// become 0.
class InverseFftBandOperation final : public Operation<RowSpectra, Map8> {
public:
    /// The first value of each row belongs to column `firstColumn`.
    InverseFftBandOperation(int firstColumn, float scale) : firstColumn_(firstColumn), scale_(scale) {}

private:
    void processBand(const RowSpectra& spectra, Map8& picture) override;

    int firstColumn_;
    float scale_;
};

}  // namespace qv::sparkle
