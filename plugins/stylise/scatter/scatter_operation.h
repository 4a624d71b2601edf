// Gives every pixel the colour found at a random offset from it.
#pragma once

#include <array>

#include "imaging/operation.h"

namespace qv::scatter {

/// Random points of the unit disc, denser toward its centre, and the same in every process.
class OffsetTable {
public:
    /// Divides 32768, so that `nextRandom15` picks every entry equally often.
    static constexpr int count = 4096;

    OffsetTable();

    Vec2 operator[](int index) const { return entries_[index]; }

private:
    std::array<Vec2, count> entries_;
};

struct ScatterSettings {
    Vec2 radius = {10, 10};
    int frame = 0;  ///< picks the pattern
};

/// Each band draws a random sequence of its own, so the pattern depends on the bands and on the region.
class ScatterOperation final : public Operation<Map8> {
public:
    /// A matte with pixels tells, at the place a colour is taken from, how much of it arrives.
    ScatterOperation(const ScatterSettings& settings, const OffsetTable& table, const Map8& matte)
        : settings_(settings), table_(table), matte_(matte) {}

private:
    void start(const Map8& src, Map8& dst) override;
    void processBand(const Map8& src, Map8& dst) override;

    ScatterSettings settings_;
    const OffsetTable& table_;
    const Map8& matte_;
    std::vector<Point> offsets_;  // the table in whole pixels
};

}  // namespace qv::scatter
