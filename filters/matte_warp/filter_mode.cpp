/*
 * Keeps Low, Medium and High; any other value, even one out of range, follows `highQuality`.
 */
#include "filters/matte_warp/filter_mode.h"

namespace qv {

FilterLevel resolveFilterLevel(FilterLevel level, bool highQuality) {
    if (level >= FilterLevel::Low && level < FilterLevel::GlobalDefault) return level;
    return highQuality ? FilterLevel::High : FilterLevel::Low;
}

}  // namespace qv
