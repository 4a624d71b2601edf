// An image: a map with pixels of one type, which it either owns or merely views.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <span>

#include "imaging/map.h"
#include "imaging/pixel.h"
#include "imaging/vector.h"
#include "platform/host_memory.h"

namespace qv {

/// `count` pixels from `pixels` on, `step` apart. Null pixels stand for the edge colour, and come with step 0.
template <class T>
struct PixelRun {
    const T* pixels;
    std::ptrdiff_t step;
    int count;
};

template <class T>
class PixelMap : public Map {
public:
    using Element = T;

    PixelMap() = default;

    /// Owns uncleared host memory, unless `allocFailed`.
    PixelMap(int width, int height) : Map(width, height) { allocate(); }

    /// A view of someone else's pixels, which must outlive it.
    static PixelMap wrap(int width, int height, T* pixels, std::ptrdiff_t rowBytes) {
        PixelMap map;
        map.setSize(width, height);
        map.pixels_ = pixels;
        map.rowBytes_ = rowBytes;
        return map;
    }
    static PixelMap wrap(int width, int height, T* pixels) {
        return wrap(width, height, pixels, std::ptrdiff_t(width) * std::ptrdiff_t(sizeof(T)));
    }

    /// The same pixels under axes and an edge colour that can be changed without touching this map.
    PixelMap view() const {
        PixelMap map = wrap(0, 0, pixels_, rowBytes_);
        map.copyAxes(*this);
        map.edgeColour_ = edgeColour_;
        return map;
    }

    /// A view that reads at each coordinate what is written there, whatever this map's origin and crop window.
    PixelMap writtenView() const {
        PixelMap map = view();
        map.openCrop();
        map.copyPlacement(*this);
        return map;
    }

    /// A view that reads at each coordinate what this map has `dx` and `dy` further on.
    PixelMap viewAhead(int dx, int dy) const {
        PixelMap map = view();
        map.setOrigin(xAxis.origin - dx, yAxis.origin - dy);
        return map;
    }

    // ---- Storage

    /// A new buffer for the present size. False when it is too large or the host refuses it.
    bool allocate() {
        buffer_.reset();
        pixels_ = nullptr;
        allocFailed_ = false;
        if (width() == 0 || height() == 0) return true;

        constexpr auto largest = std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max());
        const std::uint64_t rowBytes = std::uint64_t(width()) * sizeof(T);
        if (width() > 0 && height() > 0 && rowBytes <= largest / std::uint64_t(height())) {
            rowBytes_ = std::ptrdiff_t(rowBytes);
            buffer_.reset(hostAlloc(std::size_t(rowBytes) * std::size_t(height())));
            pixels_ = static_cast<T*>(buffer_.get());
        }
        allocFailed_ = !pixels_;
        return !allocFailed_;
    }

    /// The axes of `other`, edge colour 0 and a new buffer.
    bool createLike(const Map& other) {
        if (&other == this) return true;
        copyAxes(other);
        edgeColour_ = T{};
        return allocate();
    }

    void release() {
        buffer_.reset();
        pixels_ = nullptr;
        rowBytes_ = 0;
        setSize(0, 0);
    }

    void adopt(T* pixels) {
        if (buffer_) release();
        pixels_ = pixels;
    }

    void assign(const PixelMap& other) {
        if (&other != this) *this = other.view();
    }

    bool allocFailed() const { return allocFailed_; }
    bool hasPixels() const { return pixels_ != nullptr; }
    std::ptrdiff_t rowBytes() const { return rowBytes_; }
    const T& edgeColour() const { return edgeColour_; }
    void setEdgeColour(const T& colour) { edgeColour_ = colour; }

    // ---- Direct addressing, without checks

    /// By stored indices.
    const T* pixelAddress(int ix, int iy) const { return address(ix, iy); }
    T* pixelAddress(int ix, int iy) { return address(ix, iy); }

    /// By coordinates, counted from the axes' offsets.
    const T* pixelAt(int x, int y) const { return address(x - xAxis.offset, y - yAxis.offset); }
    T* pixelAt(int x, int y) { return address(x - xAxis.offset, y - yAxis.offset); }
    std::span<T> row(Interval columns, int y) { return {pixelAt(columns.first, y), std::size_t(columns.size())}; }

    // ---- Reading through origin, crop window and edge modes

    /// Null where the edge colour applies.
    const T* resolvedPixel(int x, int y) const {
        const auto index = resolvePoint(x, y);
        return index ? address(index->x, index->y) : nullptr;
    }

    const T& pixelOrEdge(int x, int y) const {
        const T* pixel = resolvedPixel(x, y);
        return pixel ? *pixel : edgeColour_;
    }

    /// The straight run along a row, with its step in pixels.
    PixelRun<T> rowSpan(int x, int y) const {
        const Axis::Span span = xAxis.span(x);
        return runAt(span.index, yAxis.resolve(y), span.step, span.count);
    }

    /// The other forms give their step in bytes.
    PixelRun<T> rowSpanBytes(int x, int y) const {
        const PixelRun<T> run = rowSpan(x, y);
        return {run.pixels, run.step * std::ptrdiff_t(sizeof(T)), run.count};
    }
    PixelRun<T> columnSpan(int x, int y) const {
        const Axis::Span span = yAxis.span(y);
        return runAt(xAxis.resolve(x), span.index, span.step * rowBytes_, span.count);
    }
    PixelRun<T> rowSpanClipped(int x, int y, int most) const { return clipped(rowSpanBytes(x, y), most); }
    PixelRun<T> columnSpanClipped(int x, int y, int most) const { return clipped(columnSpan(x, y), most); }

    /// Fills `out` with row `y` from `x` on, a straight run at a time.
    void readRow(int x, int y, std::span<T> out) const {
        for (int done = 0, total = int(out.size()); done < total;) {
            const PixelRun<T> run = clipped(rowSpan(x + done, y), total - done);
            T* to = out.data() + done;
            if (run.step == 0)
                std::fill_n(to, run.count, run.pixels ? *run.pixels : edgeColour_);
            else if (run.step < 0)
                std::reverse_copy(run.pixels + 1 - run.count, run.pixels + 1, to);
            else if (run.pixels != to)
                std::copy_n(run.pixels, run.count, to);
            done += run.count;
        }
    }

    /// The same down column `x` from `y` on.
    void readColumn(int x, int y, std::span<T> out) const {
        for (int done = 0, total = int(out.size()); done < total;) {
            const PixelRun<T> run = columnSpanClipped(x, y + done, total - done);
            const auto* from = reinterpret_cast<const std::byte*>(run.pixels ? run.pixels : &edgeColour_);
            for (int i = 0; i < run.count; ++i) out[done + i] = *reinterpret_cast<const T*>(from + i * run.step);
            done += run.count;
        }
    }

    // ---- Reading at fractional positions; defined in imaging/sampling.h

    /// The bilinear value at the rectangle's centre. Pixel centres lie at +0.5.
    auto sampleRect(float x0, float y0, float x1, float y1) const;
    auto sampleBox(float cx, float cy, float halfWidth, float halfHeight) const;
    /// The interpolation between any four neighbours, present or not.
    auto sampleNearEdge(float fx, float fy, Axis::Neighbours columns, Axis::Neighbours rows) const;

private:
    struct HostFree {
        void operator()(void* block) const { hostFree(block); }
    };

    T* address(int ix, int iy) const {
        return reinterpret_cast<T*>(reinterpret_cast<std::byte*>(pixels_) + iy * rowBytes_) + ix;
    }

    PixelRun<T> runAt(int ix, int iy, std::ptrdiff_t step, int count) const {
        if (ix == Axis::outside || iy == Axis::outside) return {nullptr, 0, count};
        return {address(ix, iy), step, count};
    }

    static PixelRun<T> clipped(PixelRun<T> run, int most) { return {run.pixels, run.step, std::min(run.count, most)}; }

    std::unique_ptr<void, HostFree> buffer_;
    T* pixels_ = nullptr;
    std::ptrdiff_t rowBytes_ = 0;
    T edgeColour_{};
    bool allocFailed_ = false;
};

using Map8 = PixelMap<Pixel8>;
using Map4f = PixelMap<Pixel4f>;
using Map4i = PixelMap<Pixel4i>;
using IntMap = PixelMap<std::int32_t>;
using FloatMap = PixelMap<float>;
using VectorMap = PixelMap<Vec2>;
using Float3Map = PixelMap<Vec3>;

/// A view of one of the host's frames; of size 0 when the frame has no pixels.
inline Map8 viewOf(const Frame& frame) {
    if (!frame.pixels) return {};
    return Map8::wrap(frame.width, frame.height, static_cast<Pixel8*>(frame.pixels), frame.rowBytes);
}

}  // namespace qv
