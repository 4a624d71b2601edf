// The "Filtering" popup, in its two forms.
#pragma once

#include "filters/matte_warp/filter_mode.h"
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

inline void addTwoLevelFilteringParam(ParamList& params) {
    params.addPopupParam("Filtering", 3, "Low|High|Global Default|");
}

/// `Low` or `High`.
inline FilterLevel readTwoLevelFiltering(const Render& render, int param) {
    const int item = render.popup(param);
    return resolveFilterLevel(FilterLevel(item == 0 ? 0 : item + 1), render.highQuality());
}

}  // namespace qv
