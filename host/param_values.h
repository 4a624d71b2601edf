// Reading parameters in the units that effects compute in.
#pragma once

#include <bit>

#include "imaging/pixel.h"
#include "imaging/vector.h"
#include "platform/host_api.h"

namespace qv {

constexpr float fromFixed(Fixed value) { return float(value) / fixedOne; }
constexpr Vec2 pointOf(const ParamDef& param) { return {fromFixed(param.point.x), fromFixed(param.point.y)}; }

class ParamValues {
public:
    explicit ParamValues(ParamDef* const* params) : params_(params) {}

    const ParamDef& param(int index) const { return *params_[index]; }

    /// A fixed slider, or an angle in degrees.
    float number(int index) const { return fromFixed(param(index).value()); }
    /// A fixed slider in percent, as a factor.
    float percent(int index) const { return fromPercent(number(index)); }
    int integer(int index) const { return param(index).value(); }
    bool checked(int index) const { return param(index).value() != 0; }
    /// In pixels.
    Vec2 point(int index) const { return pointOf(param(index)); }
    Pixel8 colour(int index) const { return std::bit_cast<Pixel8>(param(index).colour.value); }

    /// A popup's item, counted from 0: as an int, or as an enumeration in the order of the items.
    template <class Item = int>
    Item popup(int index) const {
        return static_cast<Item>(param(index).value() - 1);
    }

private:
    ParamDef* const* params_;
};

}  // namespace qv
