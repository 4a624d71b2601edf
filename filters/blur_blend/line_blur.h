// The box blur's three passes over a few neighbouring rows or columns at a time.
#pragma once

#include <array>
#include <memory>

#include "filters/blur_blend/box_pass.h"

namespace qv {

enum class LineDirection { Rows, Columns };

/// The positions that a pass has to cover so that `passesLeft` more can follow it and end with `wanted`.
template <class Box>
Interval passRange(const Box& box, int passesLeft, Interval wanted, Interval line) {
    // A float sum remembers where it started, so only whole lines give the same pixels for every region.
    if (std::is_floating_point_v<typename Box::Value>) return line;
    return wanted.widened(box.margin() * passesLeft).fittedTo(line);
}

/// Serves one thread. It has read all of a bundle before it writes any of it, so input and output may be one map.
template <class Channels, class Box>
class LineBlur {
public:
    using Pixel = typename Channels::Pixel;
    static constexpr int linesPerBundle = Channels::count == 1 ? 16 : 8;

    /// Both maps lie at the origin. Only `positions` along each line are written.
    LineBlur(const Box& box, LineDirection direction, const PixelMap<Pixel>& in, PixelMap<Pixel>& out,
             Interval positions)
        : box_(box),
          rows_(direction == LineDirection::Rows),
          in_(in),
          out_(out),
          positions_(positions),
          computed_(passRange(box, 2, positions, along(out).extent())),
          capacity_(std::max(along(in).size, along(out).size)),
          buffers_(new Bundle[2 * std::size_t(capacity_)]) {}

    /// At most `linesPerBundle` lines.
    void blur(Interval lines) {
        Bundle* const a = buffers_.get();
        Bundle* const b = a + capacity_;
        gather(lines, a);
        boxBlurLineToBuffer(a, along(in_).window(), b);
        // Where `computed_` is not the whole line, its ends come out wrong; but they are two margins from `positions_`.
        boxBlurLineToBuffer(b, computed_, a);
        boxBlurLineToMap(a, b, lines);
    }

private:
    using Bundle = LineBundle<typename Box::Value, linesPerBundle * Channels::count>;
    using Pixels = std::array<Pixel, linesPerBundle>;

    void boxBlurLineToBuffer(Bundle* from, Interval window, Bundle* to) const {
        boxBlurLine(box_, lineOver(from, window), computed_, to);
    }

    /// The last pass, which reaches the output by way of `spare`.
    void boxBlurLineToMap(Bundle* from, Bundle* spare, Interval lines) {
        boxBlurLine(box_, lineOver(from, computed_), passRange(box_, 0, positions_, computed_), spare);
        scatter(spare, lines);
    }
    /// For a map of one value a pixel it is the same pass.
    void mapBlurLine(Bundle* from, Bundle* spare, Interval lines) { boxBlurLineToMap(from, spare, lines); }

    const Axis& along(const Map& map) const { return rows_ ? map.xAxis : map.yAxis; }
    const Axis& across(const Map& map) const { return rows_ ? map.yAxis : map.xAxis; }
    std::ptrdiff_t strideOf(const PixelMap<Pixel>& map) const {
        return rows_ ? std::ptrdiff_t(sizeof(Pixel)) : map.rowBytes();
    }

    static void unpack(const Pixels& pixels, Bundle& bundle) {
        for (int c = 0; c < Channels::count; ++c) {
            for (int l = 0; l < linesPerBundle; ++l) bundle.lane[c * linesPerBundle + l] = Channels::get(pixels[l], c);
        }
    }

    static void pack(const Bundle& bundle, Pixels& pixels) {
        for (int c = 0; c < Channels::count; ++c) {
            for (int l = 0; l < linesPerBundle; ++l) Channels::set(pixels[l], c, bundle.lane[c * linesPerBundle + l]);
        }
    }

    /// A buffer as a line with the input's edge mode and edge colour beyond `window`.
    PixelMap<Bundle> lineOver(Bundle* buffer, Interval window) const {
        auto line = PixelMap<Bundle>::wrap(capacity_, 1, buffer);
        line.setCrop(window.first, window.end - 1, 0, 0);
        line.setEdgeModes(along(in_).edgeMode, EdgeMode::Colour);
        Pixels edge;
        edge.fill(in_.edgeColour());
        Bundle edgeBundle;
        unpack(edge, edgeBundle);
        line.setEdgeColour(edgeBundle);
        return line;
    }

    /// Where each line of a bundle starts, and the bytes from one position to the next. Lines that do not exist stay
    /// on one pixel.
    template <class P>
    struct Cursors {
        using Byte = std::conditional_t<std::is_const_v<P>, const std::byte, std::byte>;

        std::array<P*, linesPerBundle> start;
        std::array<std::ptrdiff_t, linesPerBundle> stride;

        P& at(int line, int position) const {
            return *reinterpret_cast<P*>(reinterpret_cast<Byte*>(start[line]) + position * stride[line]);
        }
    };

    template <class P, class M, class IndexOf>
    Cursors<P> cursorsIn(M& map, Interval lines, P& nowhere, IndexOf indexOf) const {
        Cursors<P> cursors{};
        for (int l = 0; l < linesPerBundle; ++l) {
            const int index = l < lines.size() ? indexOf(lines.first + l) : Axis::outside;
            const bool exists = index != Axis::outside;
            cursors.start[l] = !exists ? &nowhere : rows_ ? map.pixelAddress(0, index) : map.pixelAddress(index, 0);
            cursors.stride[l] = exists ? strideOf(map) : 0;
        }
        return cursors;
    }

    void gather(Interval lines, Bundle* buffer) const {
        const auto from =
            cursorsIn(in_, lines, in_.edgeColour(), [&](int line) { return across(in_).resolveIndex(line); });
        const Interval needed = computed_.widened(box_.margin()).fittedTo(along(in_).window());
        simd::dispatch([from, needed, buffer] {
            for (int p = needed.first; p < needed.end; ++p) {
                Pixels pixels;
                for (int l = 0; l < linesPerBundle; ++l) pixels[l] = from.at(l, p);
                unpack(pixels, buffer[p]);
            }
        });
    }

    void scatter(const Bundle* buffer, Interval lines) {
        Pixel discarded{};
        const auto to = cursorsIn(out_, lines, discarded, [](int line) { return line; });
        simd::dispatch([to, positions = positions_, buffer] {
            for (int p = positions.first; p < positions.end; ++p) {
                Pixels pixels;
                for (int l = 0; l < linesPerBundle; ++l) pixels[l] = to.at(l, p);
                pack(buffer[p], pixels);
                for (int l = 0; l < linesPerBundle; ++l) to.at(l, p) = pixels[l];
            }
        });
    }

    Box box_;
    bool rows_;
    const PixelMap<Pixel>& in_;
    PixelMap<Pixel>& out_;
    Interval positions_;
    Interval computed_;
    int capacity_;
    std::unique_ptr<Bundle[]> buffers_;
};

}  // namespace qv
