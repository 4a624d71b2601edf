#include "viewer/preview.h"

#include <array>

namespace qv {
namespace {

constexpr PreviewImage::Pixel notRendered{127, 127, 127};

/// In double, which holds every product of frame sizes exactly.
Point fittedSize(const Map& frame, float pixelAspect) {
    constexpr double usualWidth = 248;
    double width = std::trunc(usualWidth * pixelAspect);
    double height = std::trunc(usualWidth * frame.height() / frame.width());
    if (width > Previews::widest) {
        height = std::trunc(Previews::widest * height / width);
        width = Previews::widest;
    }
    if (height > Previews::tallest) {
        width = std::trunc(Previews::tallest * width / height);
        height = Previews::tallest;
    }
    return {toInt(width), toInt(height)};
}

/// From the centre of a frame's first pixel to that of its last, in the preview: pixel u is shown at u x scale.
float spanOf(int frameSize, float scale) { return float(frameSize - 1) * scale; }

/// One axis of an input's preview: no larger than the output's, and cut evenly at both ends to fit.
struct CentredAxis {
    CentredAxis(int frameSize, float scale, int limit) : whole(std::trunc(float(frameSize) * scale + 0.5f)) {
        size = toInt(std::min(whole, float(limit)));
        origin = toInt((whole - float(size)) * -0.5f / scale);
    }

    /// Where the image starts, centred on an area of the output's preview.
    int cornerIn(int area) const { return (area - size) / 2; }
    /// How far the frame reaches before the first pixel that the image shows.
    float cut(float scale) const { return float(-origin) * scale; }

    float whole;  ///< the frame's length in the preview's pixels
    int size, origin;
};

/// Where the previews' columns or rows read the frame.
struct AxisSampler {
    static constexpr int unrendered = Axis::outside - 1;

    const Axis& axis;
    float scale;
    Interval rendered;

    /// A stored index, `Axis::outside` or `unrendered`.
    int indexFor(int position) const {
        // Rounding may step just past an enlarged frame, and that counts as part of the last pixel's area.
        const int coordinate = std::min(toInt(float(position) / scale + 0.5f), axis.origin + axis.size - 1);
        return rendered.contains(coordinate) ? axis.resolve(coordinate) : unrendered;
    }
};

PreviewImage::Pixel overBlack(Pixel8 pixel) {
    const float opacity = float(pixel.alpha()) * oneOver255;
    const auto dimmed = [&](int level) { return std::uint8_t(toInt(float(level) * opacity)); };
    return {dimmed(pixel.blue()), dimmed(pixel.green()), dimmed(pixel.red())};
}

}  // namespace

/// On the calling thread: a whole preview costs less than starting band threads would.
void PreviewResampler::run(const Map8& frame, PreviewImage& image) const {
    Map8 source = frame.view();
    source.setOrigin(origin.x, origin.y);
    const AxisSampler across{source.xAxis, scale.x, rendered.x};
    const AxisSampler down{source.yAxis, scale.y, rendered.y};

    std::array<int, Previews::widest> columns{};
    for (int x = 0; x < image.width(); ++x) columns[std::size_t(x)] = across.indexFor(x);

    const PreviewImage::Lock pixels(image);
    const PreviewImage::Pixel edge = overBlack(source.edgeColour());
    for (int y = 0; y < image.height(); ++y) {
        const int row = down.indexFor(y);
        std::transform(
            columns.begin(), columns.begin() + image.width(), pixels.row(image.height() - 1 - y), [&](int column) {
                if (row >= 0 && column >= 0) return overBlack(*source.pixelAddress(column, row));
                return row == AxisSampler::unrendered || column == AxisSampler::unrendered ? notRendered : edge;
            });
    }
}

PreviewImage::PreviewImage(int width, int height) : width_(width), height_(height) {
    if (width > 0 && height > 0) block_ = hostAlloc(std::size_t(width) * std::size_t(height) * sizeof(Pixel));
    unlockBlock(&block_);
}

PreviewImage::~PreviewImage() {
    relockBlock(&block_);
    hostFree(block_);
}

void Previews::captureOutput(const Map8& frame, float pixelAspect, const Rect& rendered) {
    if (!frame.hasPixels() || frame.extent().empty()) {
        images_.erase(outputTab);
        return;
    }
    const Point size = fittedSize(frame, pixelAspect);
    const Vec2 scale{float(size.x) / float(frame.width()), float(size.y) / float(frame.height())};
    PreviewImage* image = capturePreview(frame, outputTab, size, {{}, scale, rendered});
    if (!image) return;
    // The frame's first row is at the top.
    const auto top = float(size.y - 1);
    image->framePixels = {0, spanOf(frame.width(), scale.x), top - spanOf(frame.height(), scale.y), top};
    fittedSize_ = size;
    scale_ = scale;
}

void Previews::captureTab(const Map8& frame, int tab) {
    const CentredAxis x(frame.width(), scale_.x, fittedSize_.x);
    const CentredAxis y(frame.height(), scale_.y, fittedSize_.y);
    PreviewImage* image = capturePreview(frame, tab, frame.hasPixels() ? Point{x.size, y.size} : Point{},
                                         {{x.origin, y.origin}, scale_, Rect::ofSize(frame.width(), frame.height())});
    if (!image) return;
    const Point area = size();
    image->corner = {x.cornerIn(area.x), y.cornerIn(area.y)};
    // The frame's rows run downwards, so what is cut of its first rows lies above the image.
    const float left = float(image->corner.x) - x.cut(scale_.x);
    const float top = float(image->corner.y + y.size - 1) + y.cut(scale_.y);
    image->framePixels = {left, left + spanOf(frame.width(), scale_.x), top - spanOf(frame.height(), scale_.y), top};
}

PreviewImage* Previews::capturePreview(const Map8& frame, int tab, Point size, const PreviewResampler& resampler) {
    PreviewImage* image = imageOfSize(tab, size);
    if (image) resampler.run(frame, *image);
    return image;
}

PreviewImage* Previews::find(int tab) {
    const auto entry = images_.find(tab);
    return entry == images_.end() ? nullptr : &entry->second;
}

Point Previews::size() const { return images_.contains(outputTab) ? fittedSize_ : Point{widest, tallest}; }

PreviewImage* Previews::imageOfSize(int tab, Point size) {
    if (PreviewImage* old = find(tab); old && Point{old->width(), old->height()} == size) return old;
    images_.erase(tab);
    if (!images_.try_emplace(tab, size.x, size.y).first->second.hasPixels()) images_.erase(tab);
    return find(tab);
}

}  // namespace qv
