// Renders any `WarpField`: copies what the field leaves alone, and samples the rest where the field says.
#pragma once

#include "filters/matte_warp/filtered_sampler.h"
#include "filters/matte_warp/lighting.h"
#include "imaging/operation.h"

namespace qv {

/// Runs on the source's sampler, a matte and the output. The matte's brightness is the field's strength; a matte
/// without pixels is none.
class WarpRenderer final : public CombineOperation<FilteredSampler, Map8, Map8> {
public:
    /// The field must be up to date, and outlive the run.
    explicit WarpRenderer(const WarpField& field, std::optional<LightingParams> lighting = std::nullopt)
        : field_(field), lighting_(lighting) {}

    /// The calling thread's rows.
    void renderBand(Map8& output, const FilteredSampler& source, const Map8& matte) const;

private:
    void processBand(const FilteredSampler& source, const Map8& matte, Map8& output) override {
        renderBand(output, source, matte);
    }

    /// The columns of row `y` that the field displaces.
    Interval displacedColumns(int y) const;

    const WarpField& field_;
    std::optional<LightingParams> lighting_;
};

/// Columns of row `y` of `source`, through its edge modes, to the same place in `output`.
inline void copySourceRun(Map8& output, const Map8& source, Interval columns, int y) {
    source.readRow(columns.first, y, output.row(columns, y));
}

inline void copyCropAndEdgeModes(const Map& source, Map& target) {
    target.xAxis.copyCrop(source.xAxis);
    target.yAxis.copyCrop(source.yAxis);
}
inline void copyCropSettings(Map& map, const Map& other) { copyCropAndEdgeModes(other, map); }

}  // namespace qv
