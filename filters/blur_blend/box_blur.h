// The separable box blur: three passes along the rows, then three down the columns, which comes close to a Gaussian.
#pragma once

#include <vector>

#include "filters/blur_blend/box_pass.h"
#include "filters/blur_blend/channel_set.h"
#include "imaging/operation.h"

namespace qv {

/// Blurs `Channels` of the source into the destination, which may be the same map, and leaves the other channels as
/// they are. With both radii 0 it copies all channels instead.
///
/// The first pass reads the source through its crop window; later ones extend their own lines by the source's edge
/// modes. A source that does not lie at the origin is blurred where it is stored, and the result then read as the
/// source would have been.
template <class Channels, class Box>
class SeparableBoxBlur final : public Operation<PixelMap<typename Channels::Pixel>> {
public:
    using MapType = PixelMap<typename Channels::Pixel>;
    static constexpr int passCount = 3;

    /// The radii of one pass. The horizontal one is divided by the run's pixel aspect.
    explicit SeparableBoxBlur(Vec2 radius) : radius_(radius) {}

    /// The part of `map` that blurring its `region` in place reads. Set the pixel aspect first.
    Rect reach(const Rect& region, const Map& map) const;

private:
    enum class Stage { Rows, Columns, Delivery };

    void start(const MapType& src, MapType& dst) override;
    void processBand(const MapType& src, MapType& dst) override;
    void finish(const MapType& src, MapType& dst) override;

    Vec2 radiusFor(const Map& dst) const;
    void boxBlurRows();
    void boxBlurColumns();
    /// For a map of one value a pixel they are the same stages.
    void mapBlurRows() { boxBlurRows(); }
    void mapBlurColumns() { boxBlurColumns(); }
    void deliver(MapType& dst) const;

    Vec2 radius_;

    // The plan that `start` makes. All maps but the temporary are views.
    std::vector<Stage> stages_;
    Vec2 passRadius_{};
    Rect area_;
    MapType temporary_;
    MapType rowInput_, rowOutput_, columnInput_, columnOutput_, result_;
};

/// For every set but Grey: over a `Map8`, or for the YUV sets over a `Map4f` with fields from 0 to 255.
template <ChannelSet Set>
using BoxBlur = SeparableBoxBlur<ChannelsOf<Set>, FixedPointBox>;

/// Over an `IntMap` of levels with `TruncatingBox` or `FixedPointBox`, over a `FloatMap` with `FloatBox`.
template <class Box>
using MapBlur = SeparableBoxBlur<SingleValue<typename Box::Value>, Box>;

}  // namespace qv
