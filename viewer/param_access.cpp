#include "viewer/param_access.h"

#include "imaging/scalar.h"

namespace qv {
namespace {

std::optional<Fixed> asFixed(double value) {
    const Fixed fixed = toInt(value * fixedOne);
    if (fixed == std::numeric_limits<Fixed>::min()) return std::nullopt;
    return fixed;
}

/// Pixels at full resolution to one that is rendered.
double coarseness(DownsampleFactor factor) {
    return factor.numerator > 0 && factor.denominator > 0 ? double(factor.denominator) / factor.numerator : 1;
}

}  // namespace

void ParamAccess::setHostRecords(const HostCall& call, EventRecord* event) {
    in_ = &call.in;
    out_ = &call.out;
    params_ = call.params;
    event_ = event;
}

void ParamAccess::setParamValue(int index, double value) const {
    const std::optional<Fixed> fixed = asFixed(value);
    if (!param(index) || !fixed) return;
    param(index)->value() = *fixed;
    param(index)->markChanged();
}

// A dragged length is converted in float, as the handles measure it; 16.16 then holds the result exactly.
void ParamAccess::setScaledParamValue(int index, float value, Along along) const {
    const bool moved = value != float(scaledParamValue(index, along));
    setParamValue(index, moved ? double(value / scale(along)) : paramValue(index));
}

/// Unlike lengths, points come in the pixels that are rendered.
ParamAccess::PointScale ParamAccess::pointScale() const {
    return {scale_.x * coarseness(in_->downsampleX), -scale_.y * coarseness(in_->downsampleY)};
}

ParamAccess::Coarseness ParamAccess::downsampling() const {
    return {float(coarseness(in_->downsampleX)), float(coarseness(in_->downsampleY))};
}

Vec2 ParamAccess::scaledPointValue(int index) const {
    if (!param(index)) return Vec2::zero;
    const PointDef& point = param(index)->point;
    return {float(point.x * pointScale().x / fixedOne), float(point.y * pointScale().y / fixedOne)};
}

void ParamAccess::setScaledPointValue(int index, Vec2 point) const {
    if (!param(index)) return;
    // In float, like a length. At full resolution the factors of the downsampling are exactly 1.
    const auto [across, down] = downsampling();
    const std::optional<Fixed> x = asFixed(point.x / (scale_.x * across));
    const std::optional<Fixed> y = asFixed(-(point.y / (scale_.y * down)));
    if (!x || !y) return;
    const Vec2 before = scaledPointValue(index);
    if (point.x != before.x) param(index)->point.x = *x;
    if (point.y != before.y) param(index)->point.y = *y;
    param(index)->markChanged();
}

}  // namespace qv
