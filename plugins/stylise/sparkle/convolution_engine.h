// Convolves a picture with a kernel of any size at the cost of a few FFTs.
#pragma once

#include "plugins/stylise/sparkle/row_spectra.h"

namespace qv::sparkle {

/// The transform's size: a frame and the kernel's reach on every side of it, so that nothing wraps round.
struct FftWindow {
    Point reach;
    int width, height;

    /// Nothing when the FFT has no length for it.
    static std::optional<FftWindow> around(const Map& frame, Point reach);
};

/// Run as (picture, kernel, destination). The picture is read through its edge modes, as transparent black in Colour
/// mode, and may be the destination. The kernel is the red channel of a map of 2 reach + 1 pixels each way.
///
/// The window spans the whole picture whatever the region: its rounding errors tip a level here and there, and a part
/// of a frame must match the whole.
class ConvolutionEngine final : public CombineOperation<Map8> {
public:
    /// The result is scaled by `factor`. Channels that are not named become 0.
    ConvolutionEngine(const FftWindow& window, float factor, std::vector<Channel> channels)
        : window_(window),
          factor_(factor),
          image_{window.width, std::move(channels)},
          kernel_{window.width, {Channel::Red}} {}

private:
    /// Transforms the rows of both.
    void start(const Map8& picture, const Map8& kernel, Map8& dst) override;
    /// Takes each strip of columns through transform, product and inverse while it is in the cache.
    void processBand(const Map8& picture, const Map8& kernel, Map8& dst) override;
    /// Transforms the rows back.
    void finish(const Map8& picture, const Map8& kernel, Map8& dst) override;

    void convolveChannel(int row, const Complex* kernel, std::span<Complex> work);

    FftWindow window_;
    float factor_;
    RowSpectra image_;
    RowSpectra kernel_;
};

}  // namespace qv::sparkle
