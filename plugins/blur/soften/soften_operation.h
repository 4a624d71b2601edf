// Blurs the chosen channels of a picture, or sharpens them by as much as the blur would have taken away.
#pragma once

#include "filters/blur_blend/channel_set.h"
#include "imaging/operation.h"

namespace qv::soften {

enum class SoftenMode { Blur, Sharpen };

struct SoftenSettings {
    SoftenMode mode = SoftenMode::Blur;
    ChannelSet channels = ChannelSet::Rgb;
    Vec2 passRadius = {3, 3};  ///< of each of the three boxes, in pixels
};

/// A chain of other runs, with no stage of its own: `start` blurs and `finish` sharpens.
class SoftenOperation final : public Operation<Map8> {
public:
    explicit SoftenOperation(const SoftenSettings& settings) : settings_(settings) { setStageCount(0); }

private:
    void start(const Map8& src, Map8& dst) override;
    void finish(const Map8& src, Map8& dst) override;

    template <class Blur>
    Blur makeBlur() const;
    template <class Blur, class ToWork, class FromWork>
    void blurThroughWorkMap(const Map8& src, Map8& dst, ToWork toWork, FromWork fromWork);

    template <ChannelSet Set>
    void blurByteChannels(const Map8& src, Map8& dst);
    void blurGrey(const Map8& src, Map8& dst);
    template <ChannelSet Set>
    void blurYuvChannels(const Map8& src, Map8& dst);

    SoftenSettings settings_;
};

}  // namespace qv::soften
