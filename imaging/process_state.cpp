#include "imaging/process_state.h"

namespace qv {
namespace {

/// Moves the first and the last pixel inside, so a range that lies beyond `extent` keeps the nearest pixel.
Interval clipCorners(Interval range, Interval extent) {
    if (extent.empty()) return extent;
    const int last = extent.end - 1;
    return {std::clamp(range.first, extent.first, last), std::clamp(range.end - 1, extent.first, last) + 1};
}

}  // namespace

void ProcessState::clipRegion(const Map& map) {
    setDestination(map);
    region_ = explicitRegion_ ? Rect{clipCorners(region_.x, extent_.x), clipCorners(region_.y, extent_.y)} : extent_;
    explicitRegion_ = region_ != Rect::ofSize(width(), height());
}

void ProcessState::refreshRegion() {
    if (!refreshPending_ || !explicitRegion_) return;
    setRegion(region_.fittedTo(extent_));
    refreshPending_ = false;
}

void ProcessState::clampRegion() {
    if (!clampPending_ || !explicitRegion_) return;
    region_ = region_.clampedTo(extent_);
    clampPending_ = false;
}

}  // namespace qv
