/*
 * Builds a layer in which every highlight is spread into a star, and adds it to the source.
 * `start` draws one star as a kernel, thresholds the source into `sparkles_` and convolves that
 * layer in place. `finish` only reads the layer, so it depends on `start` having run first.
 */
#include "plugins/stylise/sparkle/sparkle_operation.h"

#include "filters/blur_blend/blend_kernels.h"
#include "plugins/stylise/sparkle/convolution_engine.h"

namespace qv::sparkle {
namespace {

class SparkleCombineOperation final : public CombineOperation<Map8> {
    void processBand(const Map8& source, const Map8& sparkles, Map8& dst) override {
        transformBand(dst, blend::add, source, sparkles);
    }
};

/// Sparkles carry alpha, but there is no adding to that of an opaque picture.
std::vector<Channel> channelsThatShow(bool opaque) {
    using enum Channel;
    return opaque ? std::vector{Red, Green, Blue} : std::vector{Red, Green, Blue, Alpha};
}

}  // namespace

void SparkleOperation::start(const Map8& src, Map8& dst) {
    const StarShape& star = settings_.star;
    // This also keeps `spokeCount` from being zero where it divides below.
    if (star.spokeCount < 1 || region().empty()) return;  // a map without pixels adds transparent black

    const Point reach = starReach(star, scaleX());
    const std::optional<FftWindow> window = FftWindow::around(dst, reach);
    if (!window) return void(fail());

    Map8 kernel;
    // Both sides are odd, so the star has a middle pixel: a reach of 31 gives 63.
    if (!allocate(kernel, Map(2 * reach.x + 1, 2 * reach.y + 1)) || !allocate(sparkles_, dst)) return;
    SpokeGenerator spokes(spokeEnds(star, scaleX()), {window->width / 2, window->height / 2});
    runStep(*this, kernel.extent(), spokes, kernel);

    ThresholdOperation threshold(settings_.threshold);
    runStep(*this, sparkles_.extent(), threshold, src, sparkles_);
    sparkles_.copyEdgeModes(src);
    // A stopped run may leave the weight incomplete or even zero, and it is about to be a divisor.
    if (stopped()) return;

    // Six spokes that sum to 6000 give 1000 each, so a gain of 5 scales the convolution by 0.005.
    const float perSpoke = spokes.weight() / float(star.spokeCount);
    ConvolutionEngine engine(*window, settings_.gain / perSpoke, channelsThatShow(threshold.sourceWasOpaque()));
    runStep(*this, engine, sparkles_, kernel, sparkles_);
}

void SparkleOperation::finish(const Map8& src, Map8& dst) {
    runStep(*this, SparkleCombineOperation(), src, sparkles_, dst);
}

}  // namespace qv::sparkle
