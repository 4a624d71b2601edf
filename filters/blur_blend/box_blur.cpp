/*
 * Blurs a map along its rows, then along its columns, with several box passes for each direction.
 * The start step works out the radii, decides whether a temporary map is needed, sets up the views
 * that each pass reads and writes, and lists the stages to run. Each thread then enters the
 * current stage and takes its share of the lines. A last delivery stage is added when the blurred
 * pixels end up in the temporary map instead of the destination. The passes rely on the views and
 * radii stored by the start step, and the finish step frees the temporary map.
 */
#include "filters/blur_blend/box_blur.h"

#include "filters/blur_blend/line_blur.h"
#include "imaging/copy.h"

namespace qv {
namespace {

// The passes count lines and positions from 0, so they work on views without the map's own
// placement.
template <class M>
M viewAtOrigin(const M& map) {
    M view = map.view();
    view.place(0, 0);
    return view;
}

/// A view of `map` that reads beyond its crop window as `model` does.
template <class M>
M viewWithEdgesOf(const M& model, const M& map) {
    M view = viewAtOrigin(map);
    view.copyEdgeModes(model);
    view.setEdgeColour(model.edgeColour());
    return view;
}

/// The calling thread's share of `lines`, a bundle at a time.
template <class Channels, class Box, class M>
void blurLines(const ProcessState& run, const Box& box, LineDirection direction, const M& in, M& out, Interval lines,
               Interval positions) {
    constexpr int perBundle = LineBlur<Channels, Box>::linesPerBundle;
    // Rounds up, so that a last, partly filled bundle is counted: 10 lines in bundles of 4 would
    // make 3 bundles.
    const Interval bundles = Threads::splitEvenly({0, (lines.size() + perBundle - 1) / perBundle});
    if (bundles.empty()) return;

    // Built for each thread, and only after the test above, so a thread without work sets nothing
    // up.
    LineBlur<Channels, Box> blur(box, direction, in, out, positions);
    for (int i = bundles.first; i < bundles.end && !run.poll(); ++i)
        blur.blur(Interval{i * perBundle, (i + 1) * perBundle}.shifted(lines.first).clampedTo(lines));
}

}  // namespace

// A radius of zero or less becomes 0, which switches that direction off. Larger ones are capped at
// three times the longer side, so a 400 by 300 map allows at most 1200.
template <class Channels, class Box>
Vec2 SeparableBoxBlur<Channels, Box>::radiusFor(const Map& dst) const {
    const float limit = float(std::max(dst.width(), dst.height())) * 3;
    const auto limited = [&](float radius) { return radius > 0 ? std::min(radius, limit) : 0; };
    return {limited(radius_.x / this->scaleX()), limited(radius_.y)};
}

// The part of the map needed to blur `region`. Behind a crop window or a shifted origin the simple
// range per axis does not apply, so the whole extent is asked for. A direction with radius 0 needs
// no more than the region itself.
template <class Channels, class Box>
Rect SeparableBoxBlur<Channels, Box>::reach(const Rect& region, const Map& map) const {
    if (map.isCropped() || map.extent() != Rect::ofSize(map.width(), map.height())) return map.extent();
    const auto alongAxis = [](float radius, Interval wanted, const Axis& axis) {
        return radius == 0 ? wanted : passRange(Box(radius), passCount, wanted, axis.extent());
    };
    const Vec2 radius = radiusFor(map);
    return {alongAxis(radius.x, region.x, map.xAxis), alongAxis(radius.y, region.y, map.yAxis)};
}

template <class Channels, class Box>
void SeparableBoxBlur<Channels, Box>::start(const MapType& src, MapType& dst) {
    // Every early return below relies on this: with no stages set, no pass runs on views that were
    // not prepared.
    this->setStageCount(0);
    passRadius_ = radiusFor(dst);
    const bool rows = passRadius_.x != 0;
    const bool columns = passRadius_.y != 0;
    if (this->region().empty()) return;
    // With nothing to blur, the source is still copied, since the destination has to be filled.
    if ((!rows && !columns) || !src.hasPixels()) return runStep(*this, CopyOperation<MapType>(), src, dst);

    const Point origin{toInt(src.xAxis.originF), toInt(src.yAxis.originF)};
    const bool moved = origin != Point{0, 0} || dst.xAxis.offset != 0 || dst.yAxis.offset != 0;
    // Through a crop window one line reads another, which a band working in place might just be writing.
    const bool crossReads = dst.isCropped() || (src.isCropped() && src.pixelAddress(0, 0) == dst.pixelAddress(0, 0));
    // The column passes need blurred rows around the region, and those must not land in the destination.
    const bool overhangs = rows && columns && this->hasExplicitRegion();
    // A single pass that must not write in place goes to the temporary map and is delivered from
    // there. With both passes, the rows go to the temporary map and the columns can write straight
    // to the destination, so no delivery is needed unless the maps are shifted against each other.
    const bool delivered = moved || (crossReads && rows != columns);

    if (moved || crossReads || overhangs) {
        // In the shifted case the temporary map must have room for the source as well as the
        // destination.
        const Map largest(std::max(src.width(), dst.width()), std::max(src.height(), dst.height()));
        if (!this->allocate(temporary_, moved ? largest : viewAtOrigin(dst))) return;
    }
    // Where the rows are written and the columns read. The test relies on finish() having released
    // the map of an earlier run.
    const MapType& between = temporary_.hasPixels() ? temporary_ : dst;
    area_ = moved ? temporary_.extent() : this->region();
    rowInput_ = viewAtOrigin(src);
    rowOutput_ = viewAtOrigin(between);
    // The columns must see the source's edge behaviour, although they read pixels already blurred
    // along the rows. Without a row pass they read the source directly.
    columnInput_ = rows ? viewWithEdgesOf(src, between) : viewAtOrigin(src);
    columnOutput_ = viewAtOrigin(delivered ? temporary_ : dst);
    result_ = viewWithEdgesOf(src, between);
    result_.openCrop();
    if (moved) {
        // The blur ran in coordinates counted from 0. Giving the result the source's crop window
        // and origin lets the delivery read it as if it were the source.
        result_.setCrop(src.xAxis.first, src.xAxis.last, src.yAxis.first, src.yAxis.last);
        result_.setOrigin(origin.x, origin.y);
    }

    // The order matters: columns read what the rows wrote, and the delivery reads the finished
    // blur. The count is set last, when all views are ready.
    stages_.clear();
    if (rows) stages_.push_back(Stage::Rows);
    if (columns) stages_.push_back(Stage::Columns);
    if (delivered) stages_.push_back(Stage::Delivery);
    this->setStageCount(int(stages_.size()));
}

template <class Channels, class Box>
void SeparableBoxBlur<Channels, Box>::processBand(const MapType& /*src*/, MapType& dst) {
    switch (stages_[this->stageIndex()]) {
        case Stage::Rows: return boxBlurRows();
        case Stage::Columns: return boxBlurColumns();
        case Stage::Delivery: return deliver(dst);
    }
}

template <class Channels, class Box>
void SeparableBoxBlur<Channels, Box>::finish(const MapType& /*src*/, MapType& /*dst*/) {
    temporary_.release();
}

template <class Channels, class Box>
void SeparableBoxBlur<Channels, Box>::boxBlurRows() {
    Rect needed = area_;
    // The column pass reads above and below the area, so the rows there must be blurred too.
    // Through a crop window it may read other lines as well, so then the whole map is done.
    if (passRadius_.y != 0) {
        needed.y = passRange(Box(passRadius_.y), passCount, area_.y, rowOutput_.extent().y);
        if (columnInput_.isCropped()) needed = rowOutput_.extent();
    }
    blurLines<Channels>(*this, Box(passRadius_.x), LineDirection::Rows, rowInput_, rowOutput_, needed.y, needed.x);
}

// Here the lines are the columns in area_.x, and the positions along them are the rows in area_.y.
template <class Channels, class Box>
void SeparableBoxBlur<Channels, Box>::boxBlurColumns() {
    blurLines<Channels>(*this, Box(passRadius_.y), LineDirection::Columns, columnInput_, columnOutput_, area_.x,
                        area_.y);
}

template <class Channels, class Box>
void SeparableBoxBlur<Channels, Box>::deliver(MapType& dst) const {
    using Pixel = typename Channels::Pixel;
    // Replaces only the channels this blur handles. A blur of red alone takes red from the result
    // and keeps the other channels as the destination has them.
    const auto takeChannels = [](const Pixel& blurred, Pixel pixel) {
        for (int c = 0; c < Channels::count; ++c) Channels::set(pixel, c, Channels::get(blurred, c));
        return pixel;
    };
    this->transformBand(dst, takeChannels, result_, dst.writtenView());
}

// The member templates are defined here and not in the header, so a pairing of channels and box
// used elsewhere must be listed or it will not link.
template class SeparableBoxBlur<ChannelsOf<ChannelSet::Rgba>, FixedPointBox>;
template class SeparableBoxBlur<ChannelsOf<ChannelSet::Alpha>, FixedPointBox>;
template class SeparableBoxBlur<ChannelsOf<ChannelSet::Rgb>, FixedPointBox>;
template class SeparableBoxBlur<ChannelsOf<ChannelSet::Red>, FixedPointBox>;
template class SeparableBoxBlur<ChannelsOf<ChannelSet::Green>, FixedPointBox>;
template class SeparableBoxBlur<ChannelsOf<ChannelSet::Blue>, FixedPointBox>;
template class SeparableBoxBlur<ChannelsOf<ChannelSet::Luminance>, FixedPointBox>;
template class SeparableBoxBlur<ChannelsOf<ChannelSet::U>, FixedPointBox>;
template class SeparableBoxBlur<ChannelsOf<ChannelSet::V>, FixedPointBox>;
template class SeparableBoxBlur<ChannelsOf<ChannelSet::Chroma>, FixedPointBox>;
template class SeparableBoxBlur<SingleValue<std::int32_t>, FixedPointBox>;
template class SeparableBoxBlur<SingleValue<std::int32_t>, TruncatingBox>;
template class SeparableBoxBlur<SingleValue<float>, FloatBox>;

}  // namespace qv
