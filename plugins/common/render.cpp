/*
 * Wraps one render call of the host: it gives the imaging code views of the host's frames, runs
 * the stages into the output and gathers failures in one abort record. An effect fetches its maps,
 * runs its operations, then blends and treats alpha if it needs to, and ends with `finish`, which
 * returns the recorded error. Parameters checked out on the way stay with the object until its
 * destructor returns them to the host.
 */
#include "plugins/common/render.h"

#include "host/global_record.h"
#include "host/previews.h"

namespace qv {
namespace {

/// A host that leaves a ratio unset means 1.
float ratio(double numerator, double denominator) { return denominator != 0 ? float(numerator / denominator) : 1; }

}  // namespace

Render::Render(const HostCall& call)
    : ParamValues(call.params), call_(call), abort_(call.in), output_(viewOf(*call.output)) {
    getGlobalRecord(call.in);  // locks it again, should the host have unlocked it
    // The state points into this object, so a copied or moved `Render` would still refer to the
    // old record.
    state_.abort = &abort_;
    state_.setPixelAspect(hostPixelAspect());
}

Render::~Render() {
    // Holds successful checkouts only, since `checkoutInto` drops those that failed; each one is
    // thus returned once.
    for (ParamDef& param : checkouts_) call_.in.interaction.checkinParam(call_.in.effect, &param);
    call_.output->extentHint = call_.in.extentHint;
}

Rect Render::region() const {
    const HostRect hint = call_.in.extentHint;
    return {{hint.left, hint.right + 1}, {hint.top, hint.bottom + 1}};
}

float Render::downsample() const { return ratio(call_.in.downsampleX.numerator, call_.in.downsampleX.denominator); }

float Render::pixelAspect() const { return state_.scaleX(); }

float Render::hostPixelAspect() const {
    return ratio(call_.in.pixelAspect.numerator, call_.in.pixelAspect.denominator);
}

double Render::frameNumber() const {
    // Time 300 with a step of 100 is frame 3. A step of 0 gives frame 0 rather than a division by
    // zero.
    return call_.in.timeStep != 0 ? double(call_.in.currentTime) / call_.in.timeStep : 0;
}

Map8 Render::centred(const Frame& frame) const {
    Map8 map = viewOf(frame);
    // A layer can differ in size from the output, so it is aligned by its centre; a map without
    // pixels is left as it is.
    if (map.hasPixels()) map.centreOn(output_);
    return map;
}

Map8 Render::source() const { return centred(param(inputParam).layer); }

Map8 Render::source(int cropsGroup, CropPercent percent) const {
    Map8 map = source();
    applyCrops(*this, cropsGroup, map, percent);
    return map;
}

Map8 Render::matte(int layerParam, int cropsGroup, CropPercent percent) {
    // If the checkout fails, the map is made from the blank parameter, and the error waits in the
    // abort record.
    Map8 map = centred(checkout(layerParam, call_.in.currentTime).layer);
    applyCrops(*this, cropsGroup, map, percent);
    return map;
}

Map8 Render::convertMatte(const Map8& matte, MatteChannel channel) {
    Map8 converted;
    // The matte itself is returned when nothing needs converting, when it is empty and when memory
    // runs out. The allocation is tested last, so the first two cases don't allocate.
    if (channel == MatteChannel::Luminance || !matte.hasPixels() || !allocate(converted, matte)) return matte.view();
    // Pixel for pixel as stored; origin, crop window and edges then apply to the result as they did to the matte.
    const Map8 stored = matte.writtenView();
    runOver(converted.extent(), ChannelConvertOperation(channel), stored, converted);
    converted.setEdgeColour(matte.edgeColour());
    return converted;
}

HostError Render::checkoutInto(int index, std::int32_t time) {
    const InData& in = call_.in;
    // The entry is made first because the host fills it in place. Callers and the later check-in
    // use its address, so the container has to keep its elements where they are as it grows.
    ParamDef& param = checkouts_.emplace_back(initParamDef("", ParamType::NoData));
    const HostError error = in.interaction.checkoutParam(in.effect, index, time, in.timeStep, in.timeScale, &param);
    if (failed(error)) checkouts_.pop_back();
    return error;
}

const ParamDef& Render::checkout(int index, std::int32_t time) {
    const HostError error = checkoutInto(index, time);
    if (!failed(error)) return checkouts_.back();
    // A failure here stops the whole render. The blank parameter lets callers go on without a null
    // test until they notice.
    abort_.stopWith(error);
    static const ParamDef blank = initParamDef("", ParamType::NoData);
    return blank;
}

// For optional parameters: a failure gives null and leaves the abort record alone, so the render
// goes on.
const ParamDef* Render::tryCheckout(int index, std::int32_t time) {
    return failed(checkoutInto(index, time)) ? nullptr : &checkouts_.back();
}

void Render::blend(int blendingGroup, const Map8& source) {
    // The output serves as the effect's picture and receives the result, so the effect must have
    // run before this.
    runBlendingStage(source, output_, readBlending(*this, blendingGroup), abort_, region());
}

void Render::processAlpha(int param, const Map8& source) {
    runProcessAlpha(source, output_, popup<AlphaMode>(param), abort_);
}

HostError Render::finish(std::initializer_list<TabPreview> tabs, Previews previews) {
    // Previews are refreshed last, when the output is final. After a stop they are skipped unless
    // the caller asked for `Always`; the error is returned either way.
    if (!stopped() || previews == Previews::Always) {
        updateOutputPreview(call_.in, output_);
        for (const TabPreview& preview : tabs) updateTabPreview(call_.in, preview.map, preview.tab);
    }
    return abort_.error();
}

}  // namespace qv
