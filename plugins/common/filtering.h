// The "Filtering" popup, in its two forms, and the "Filter Sharpness" of the warps.
#pragma once

#include "filters/matte_warp/filtered_sampler.h"
#include "host/param_list.h"
#include "plugins/common/render.h"

namespace qv {

inline void addFilteringParam(ParamList& params) {
    params.addPopupParam("Filtering", 4, "Low|Medium|High|Global Default|");
}

/// `Low`, `Medium` or `High`.
inline FilterLevel readFiltering(const Render& render, int param) {
    return resolveFilterLevel(render.popup<FilterLevel>(param), render.highQuality());
}

/// "Filtering" and, right after it, "Filter Sharpness".
inline void addWarpFilteringParams(ParamList& params, float sharpnessSliderMax = 200) {
    addFilteringParam(params);
    params.addFixedSliderParam("Filter Sharpness", 100, {.slider = {0, sharpnessSliderMax}, .valid = {0, 5000}},
                               ParamFlag::Collapsed);
}

/// How an effect takes "Filter Sharpness" from percent to a factor. The two agree but for the last place, which can
/// move a footprint into the next level of the pyramid.
enum class SharpnessPercent {
    Scaled,   ///< times 0.01
    Divided,  ///< divided by 100
};

inline FilterSettings readFilterSettings(const Render& render, int filteringParam,
                                         SharpnessPercent percent = SharpnessPercent::Scaled) {
    const float sharpness = percent == SharpnessPercent::Scaled ? render.percent(filteringParam + 1)
                                                                : render.number(filteringParam + 1) / 100;
    return {.mode = filterModeOf(readFiltering(render, filteringParam)),
            .footprintScale = sharpness != 0 ? 1 / sharpness : 1e6f};
}

inline FilteredSampler makeSampler(Render& render, const Map8& source, int filteringParam,
                                   SharpnessPercent percent = SharpnessPercent::Scaled) {
    return {source, readFilterSettings(render, filteringParam, percent), &render.abortRecord()};
}

inline void addTwoLevelFilteringParam(ParamList& params) {
    params.addPopupParam("Filtering", 3, "Low|High|Global Default|");
}

/// `Low` or `High`.
inline FilterLevel readTwoLevelFiltering(const Render& render, int param) {
    const int item = render.popup(param);
    return resolveFilterLevel(FilterLevel(item == 0 ? 0 : item + 1), render.highQuality());
}

}  // namespace qv
