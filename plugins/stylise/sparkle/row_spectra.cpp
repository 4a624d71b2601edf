/*
 * Carries rows of pixels to their spectra and back, eight rows at a time. On the way in, a bundle
 * of rows is interleaved so that each row fills one lane, one channel after another goes through a
 * single real FFT, and tiles of the result are mirrored into the map, which holds frequencies down
 * and picture rows across. The way back runs these steps in reverse, then scales, limits and packs
 * the levels into pixels. The two directions meet only in `RowSpectra`, whose width and channels
 * must be set before `run` gives it a map.
 */
#include "plugins/stylise/sparkle/row_spectra.h"

namespace qv::sparkle {
namespace {

/// Mirrors 8 x 8 words about their diagonal. The strides lead from row to row.
template <class T>
void transposeTile(const T* from, std::ptrdiff_t fromStride, T* to, std::ptrdiff_t toStride) {
    // The words travel as floats but are only shuffled, so pixels keep their bits.
    static_assert(sizeof(T) == sizeof(float));
    // Works in quarters of 4 x 4: the one at x = 4, y = 0 lands at x = 0, y = 4. `from` and `to`
    // must not overlap, as a quarter would overwrite another not yet read.
    for (int y = 0; y < fftLanes; y += 4) {
        for (int x = 0; x < fftLanes; x += 4) {
            __m128 quad[4];
            for (int i = 0; i < 4; ++i) quad[i] = simd::load<__m128>(from + (y + i) * fromStride + x);
            _MM_TRANSPOSE4_PS(quad[0], quad[1], quad[2], quad[3]);
            for (int i = 0; i < 4; ++i) simd::store(to + (x + i) * toStride + y, quad[i]);
        }
    }
}

const float* floatsOf(const Complex* values) { return reinterpret_cast<const float*>(values); }
float* floatsOf(Complex* values) { return reinterpret_cast<float*>(values); }

/// Eight values whose lanes are rows become eight whose lanes are frequencies, or the reverse.
void transposeTile(const Complex* from, Complex* to) {
    // A value is eight real floats and then eight imaginary ones, so each half is a tile of its
    // own with rows 16 floats apart.
    for (const int part : {0, fftLanes})
        transposeTile(floatsOf(from) + part, 2 * fftLanes, floatsOf(to) + part, 2 * fftLanes);
}

/// Eight rows of pixels, in two forms: one after another, and interleaved so that each is a lane.
class RowBundle {
public:
    // Rows are padded to whole tiles: a width of 20 gives a stride of 24. The sizes build on one
    // another, so the members must stay declared in this order.
    explicit RowBundle(int width)
        : width_(width), stride_(bundlesFor(width) * fftLanes), rows_(stride_ * fftLanes), lanes_(rows_.size()) {}

    std::span<Pixel8> row(int lane) { return {&rows_[lane * stride_], std::size_t(width_)}; }
    std::span<Pixel8> lanes() { return {lanes_.data(), std::size_t(width_) * fftLanes}; }

    void interleave() {
        for (int x = 0; x < stride_; x += fftLanes) transposeTile(&rows_[x], stride_, &lanes_[x * fftLanes], fftLanes);
    }
    void separate() {
        for (int x = 0; x < stride_; x += fftLanes) transposeTile(&lanes_[x * fftLanes], fftLanes, &rows_[x], stride_);
    }

private:
    int width_, stride_;
    std::vector<Pixel8> rows_, lanes_;
};

// Even columns land in `re` and odd ones in `im`, which is the pairing that `realFftForward`
// takes.
void extractChannel(Channel channel, std::span<const Pixel8> pixels, float* values) {
    transformRow(
        std::span(values, pixels.size()), [=](Pixel8 p) { return float(p[channel]); }, pixels.data());
}

/// The channel must be 0 so far.
void writeChannel(Channel channel, const float* values, float scale, std::span<Pixel8> pixels) {
    // Without the limits, a level of 256 would spill into the next channel's bits.
    const auto withLevel = [shift = 8 * int(channel), scale](Pixel8 p, float value) {
        return Pixel8{p.word | std::uint32_t(toInt(std::min(std::max(value * scale, 0.0f), 255.0f))) << shift};
    };
    transformRow(pixels, withLevel, pixels.data(), values);
}

}  // namespace

void FftBandOperation::run(const Map8& picture, RowSpectra& spectra) {
    // 1081 rows make 136 bundles, so the map is 1088 wide.
    Map axes(bundlesFor(picture.height()) * fftLanes, spectra.stripCount() * int(spectra.channels.size()));
    axes.xAxis.copyCrop(picture.yAxis);
    if (allocate(spectra.map, axes)) runBands([&] { processBand(picture, spectra); });
}

void FftBandOperation::processBand(const Map8& picture, RowSpectra& spectra) const {
    const Interval bundles = Threads::splitEvenly({0, bundlesFor(picture.height())});
    if (bundles.empty()) return;
    RowBundle pixels(spectra.fftWidth);
    // Holds whole strips: a width of 720 has 361 frequencies, which take 46 strips or 368 values.
    std::vector<Complex> line(spectra.stripCount() * fftLanes);

    for (int y = bundles.first * fftLanes; y < bundles.end * fftLanes && !poll(); y += fftLanes) {
        for (int lane = 0; lane < fftLanes; ++lane) picture.readRow(firstColumn_, y + lane, pixels.row(lane));
        pixels.interleave();
        for (int plane = 0; plane < std::ssize(spectra.channels); ++plane) {
            extractChannel(spectra.channels[plane], pixels.lanes(), floatsOf(line.data()));
            realFftForward(spectra.fftWidth, line.data());
            for (int strip = 0; strip < spectra.stripCount(); ++strip)
                transposeTile(&line[strip * fftLanes], spectra.map.pixelAddress(y, spectra.rowOf(plane, strip)));
        }
    }
}

void InverseFftBandOperation::processBand(const RowSpectra& spectra, Map8& picture) {
    const Rect area = region();
    // Bundles start at multiples of eight, as in the forward pass. Rows 10 to 29 need bundles 1 to
    // 3, which hold rows 8 to 31.
    const Interval bundles = Threads::splitEvenly({area.y.first / fftLanes, bundlesFor(area.y.end)});
    if (bundles.empty()) return;
    RowBundle pixels(area.x.size());
    std::vector<Complex> line(spectra.stripCount() * fftLanes);
    // With a first column of -60, column 0 is the 60th value, 480 floats in.
    const float* wanted = floatsOf(line.data()) + (area.x.first - firstColumn_) * fftLanes;

    for (int y = bundles.first * fftLanes; y < bundles.end * fftLanes && !poll(); y += fftLanes) {
        // `writeChannel` merges with OR, so the last bundle's levels must go first.
        std::ranges::fill(pixels.lanes(), Pixel8{});
        for (int plane = 0; plane < std::ssize(spectra.channels); ++plane) {
            for (int strip = 0; strip < spectra.stripCount(); ++strip)
                transposeTile(spectra.map.pixelAddress(y, spectra.rowOf(plane, strip)), &line[strip * fftLanes]);
            realFftInverse(spectra.fftWidth, line.data());
            writeChannel(spectra.channels[plane], wanted, scale_, pixels.lanes());
        }
        pixels.separate();
        for (int lane = 0; lane < fftLanes; ++lane) {
            // Drops the rows that the bundle has beyond the region, such as 8, 9, 30 and 31 above.
            if (area.y.contains(y + lane)) std::ranges::copy(pixels.row(lane), picture.pixelAt(area.x.first, y + lane));
        }
    }
}

}  // namespace qv::sparkle
