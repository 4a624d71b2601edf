/*
 * Softens a picture by chaining box blurs and channel copies, choosing the route by channel set.
 * Sets made of plain bytes are blurred from source to destination, and the channels outside the
 * set are then filled in from the source. Grey and the Y, U and V sets pass through a work map,
 * which is filled from the source, blurred in place and converted back. Sharpening comes last,
 * because it compares the source with the blurred picture that the destination holds by then.
 */
#include "plugins/blur/soften/soften_operation.h"

#include "filters/blur_blend/blend_kernels.h"
#include "filters/blur_blend/box_blur.h"
#include "filters/blur_blend/channel_copy.h"

namespace qv::soften {
namespace {

/// Y, U and V are stored as (value + 255) / 2, which keeps them positive for the blur's integer sums.
class RgbToYuvOperation final : public Operation<Map8, Map4f> {
    static Pixel4f toYuv(Pixel8 p) {
        // -255 becomes 0, 0 becomes 127.5 and 255 stays 255. `YuvToRgbOperation` undoes this with
        // 2 * v - 255, so the two formulas have to change together.
        const auto stored = [](int value) { return float(value + 255) * 0.5f; };
        const Yuv<int> c = rgbToYuvInt(rgbOf(p));
        return {float(p.alpha()), stored(c.y), stored(c.u), stored(c.v)};
    }

    // The edge colour needs the same stored form as the pixels, or a blur that reads past the edge
    // would mix RGB values into YUV ones.
    void start(const Map8& src, Map4f& dst) override { dst.setEdgeColour(toYuv(src.edgeColour())); }
    void processBand(const Map8& src, Map4f& dst) override {
        transformBand(
            dst, [](Pixel8 p) { return toYuv(p); }, src);
    }
};

// Y, U and V arrive in the slots r, g and b, with alpha in a, as `toYuv` laid them out.
class YuvToRgbOperation final : public Operation<Map4f, Map8> {
    void processBand(const Map4f& src, Map8& dst) override {
        const auto toRgb = [](const Pixel4f& p) {
            Pixel8 out = Pixel8::filled(toInt(p.a));
            yuvToPixel8(out, 2 * p.r - 255, 2 * p.g - 255, 2 * p.b - 255);
            return out;
        };
        transformBand(dst, toRgb, src);
    }
};

/// An unsharp mask: the source plus what the blur took away from it.
class SharpenOperation final : public CombineOperation<Map8> {
    // A source of 100 that was blurred to 80 gives 120. Where the blur changed nothing, the
    // difference is 0 and the source value stays.
    void processBand(const Map8& source, const Map8& blurred, Map8& dst) override {
        transformBand(dst, blend::extrapolate, source, blurred);
    }
};

}  // namespace

void SoftenOperation::start(const Map8& src, Map8& dst) {
    using enum ChannelSet;
    // Turns the setting into a template argument. There is no default, so a new `ChannelSet` needs
    // its own case, or `dst` would get no blur.
    switch (settings_.channels) {
        case Rgba: return blurByteChannels<Rgba>(src, dst);
        case Alpha: return blurByteChannels<Alpha>(src, dst);
        case Rgb: return blurByteChannels<Rgb>(src, dst);
        case Red: return blurByteChannels<Red>(src, dst);
        case Green: return blurByteChannels<Green>(src, dst);
        case Blue: return blurByteChannels<Blue>(src, dst);
        case Grey: return blurGrey(src, dst);
        case Luminance: return blurYuvChannels<Luminance>(src, dst);
        case U: return blurYuvChannels<U>(src, dst);
        case V: return blurYuvChannels<V>(src, dst);
        case Chroma: return blurYuvChannels<Chroma>(src, dst);
    }
}

void SoftenOperation::finish(const Map8& src, Map8& dst) {
    // `start` has left the blurred picture in `dst`, which is now both input and output. That
    // works because each result depends only on the pixel at its own place.
    const Map8 blurred = dst.writtenView();
    if (settings_.mode == SoftenMode::Sharpen) runStep(*this, SharpenOperation(), src, blurred, dst);
}

template <class Blur>
Blur SoftenOperation::makeBlur() const {
    Blur blur(settings_.passRadius);
    blur.setPixelAspect(scaleX());
    return blur;
}

template <ChannelSet Set>
void SoftenOperation::blurByteChannels(const Map8& src, Map8& dst) {
    runStep(*this, makeBlur<BoxBlur<Set>>(), src, dst);
    // A set of all four channels has nothing left to restore. The remaining sets used here hold a
    // single channel, so the first entry of `bytes` names it.
    if constexpr (Set == ChannelSet::Rgb)
        runStep(*this, dst.extent(), CopyAlphaOperation(), src, dst);
    else if constexpr (Set != ChannelSet::Rgba)
        runStep(*this, ChannelCopyOperation(ChannelsOf<Set>::bytes[0]), src, dst);
}

template <class Blur, class ToWork, class FromWork>
void SoftenOperation::blurThroughWorkMap(const Map8& src, Map8& dst, ToWork toWork, FromWork fromWork) {
    typename Blur::MapType work;
    // Without a work map the steps below are skipped, and `dst` keeps what it held.
    if (!allocate(work, dst.writtenView())) return;
    work.copyEdgeModes(src);

    Blur blur = makeBlur<Blur>();
    // The conversion covers the region plus what the blur reads around it; converting the region
    // alone would let unconverted pixels bleed in at its border. The blur is therefore built
    // before the first step.
    runStep(*this, blur.reach(region(), work), toWork, src, work);
    runStep(*this, blur, work, work);
    runStep(*this, fromWork, work, dst);
}

// Only red is read, on the understanding that the three colours are equal. The work map has one
// channel and carries no alpha, so alpha is copied from the source at the end.
void SoftenOperation::blurGrey(const Map8& src, Map8& dst) {
    blurThroughWorkMap<MapBlur<TruncatingBox>>(src, dst, ChannelToMapOperation<IntMap>(Channel::Red),
                                               MapToArgbOperation());
    runStep(*this, CopyAlphaOperation(), src, dst);
}

template <ChannelSet Set>
void SoftenOperation::blurYuvChannels(const Map8& src, Map8& dst) {
    blurThroughWorkMap<BoxBlur<Set>>(src, dst, RgbToYuvOperation(), YuvToRgbOperation());
    // Within the region, alpha has come through the work map unchanged.
    if (hasExplicitRegion()) runStep(*this, dst.extent(), CopyAlphaOperation(), src, dst);
}

}  // namespace qv::soften
