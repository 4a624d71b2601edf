// A box blur for height fields: one box along the rows and one down the columns, in float throughout.
#pragma once

#include "imaging/operation.h"

namespace qv {

/// Always covers the whole map, and source and destination may be the same. Unlike `MapBlur` it takes its radii as they
/// are, and reads 0 above and below a map whose edge mode is Colour.
///
/// It keeps its temporary from run to run, so one object serves maps of one size and one pair of edge modes.
class FloatBoxBlur final : public Operation<FloatMap> {
public:
    explicit FloatBoxBlur(Vec2 radius = {}, int passCount = 1) : radius_(radius), passCount_(passCount) {}

    void setRadius(Vec2 radius) { radius_ = radius; }

private:
    void start(const FloatMap& src, FloatMap& dst) override;
    void processBand(const FloatMap& src, FloatMap& dst) override;

    void floatBlurRows(const FloatMap& src);
    void floatBlurColumns(FloatMap& dst) const;

    Vec2 radius_;
    int passCount_;
    FloatMap rowSums_;  ///< not yet divided by the box's weight
};

}  // namespace qv
