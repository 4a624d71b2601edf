// Small copies of a render's frames, kept at the size and in the byte order in which the Viewer draws them.
#pragma once

#include <cstdint>
#include <map>

#include "imaging/pixel_map.h"

namespace qv {

/// Other tabs go by the index of the layer parameter that they show.
inline constexpr int outputTab = -1;

/// Its pixels are a host block, which stays unlocked between uses so that the host may move it.
class PreviewImage {
public:
    struct Pixel {
        std::uint8_t blue, green, red;

        bool operator==(const Pixel&) const = default;
    };

    /// The pixels for a scope, bottom row first and without padding.
    class Lock {
    public:
        explicit Lock(PreviewImage& image) : image_(image) { relockBlock(&image.block_); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        ~Lock() { unlockBlock(&image_.block_); }

        Pixel* row(int fromBottom) const { return static_cast<Pixel*>(image_.block_) + fromBottom * image_.width_; }

    private:
        PreviewImage& image_;
    };

    PreviewImage(int width, int height);
    PreviewImage(const PreviewImage&) = delete;
    PreviewImage& operator=(const PreviewImage&) = delete;
    ~PreviewImage();

    int width() const { return width_; }
    int height() const { return height_; }

    /// In pixels of the output's preview from its lower left corner, y upwards: where this image is drawn.
    Point corner{};
    /// The centres of its frame's outermost pixels there, beyond the image's sides where the frame was cut to fit.
    Bounds framePixels{};
    /// Not when it is empty or the host has refused the block.
    bool hasPixels() const { return block_ != nullptr; }

private:
    int width_, height_;
    void* block_ = nullptr;
};

/// Fills a preview with the frame's nearest pixels over black, and with grey where they were not rendered.
struct PreviewResampler {
    Point origin;
    Vec2 scale;  ///< preview pixels to a pixel of the frame
    Rect rendered;

    void run(const Map8& frame, PreviewImage& image) const;
};

/// The output sets the scale. Inputs take it over and are centred, so that a handle marks the same point on every tab.
class Previews {
public:
    static constexpr int widest = 250;
    static constexpr int tallest = 200;

    /// What lies outside `rendered` is shown grey.
    void captureOutput(const Map8& frame, float pixelAspect, const Rect& rendered);
    /// A frame without pixels empties the tab.
    void captureTab(const Map8& frame, int tab);

    /// Null when the tab has nothing to show.
    PreviewImage* find(int tab);

    /// Of the output's preview; without one, the largest there can be.
    Point size() const;
    /// Of the output's preview to a pixel of its frame, across and down.
    Vec2 scale() const { return scale_; }

private:
    /// Returns the tab's preview now, if it has one.
    PreviewImage* capturePreview(const Map8& frame, int tab, Point size, const PreviewResampler& resampler);
    /// The tab's image at that size, or null, with the tab emptied, when there can be none.
    PreviewImage* imageOfSize(int tab, Point size);

    std::map<int, PreviewImage> images_;
    Vec2 scale_ = Vec2::one;
    Point fittedSize_{100, 100};
};

}  // namespace qv
