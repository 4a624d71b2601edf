// Q_Affine without a matte: one matrix, and so one footprint, for every pixel.
#pragma once

#include "filters/matte_warp/filtered_sampler.h"
#include "imaging/matrix.h"
#include "imaging/operation.h"

namespace qv::affine {

class AffineRenderer final : public Operation<Map8> {
public:
    /// `matrix` takes a point of the output to the point of the source that it shows.
    AffineRenderer(const Matrix3& matrix, FilterSettings filter) : matrix_(matrix), filter_(filter) {}

private:
    void start(const Map8& source, Map8& output) override;
    void processBand(const Map8& source, Map8& output) override;

    void renderNearest(const Map8& source, Map8& output) const;
    void renderBilinear(const Map8& source, Map8& output) const;
    void renderMip(Map8& output) const;
    template <class Sample>
    void renderRows(Map8& output, Sample sample) const;

    /// The longer side of the box around what one pixel shows.
    float footprint() const;

    Matrix3 matrix_;
    FilterSettings filter_;
    std::optional<MipImage> mip_;
};

}  // namespace qv::affine
