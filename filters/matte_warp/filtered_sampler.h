// The one sampler of all warps. A warp says where to read, a run at a time, and the sampler reads.
//
// Every read goes through the source's origin, crop window, edge modes and edge colour. Reads choose their instruction
// set themselves, so call them outside `simd::dispatch`; any number of threads may read at once.
#pragma once

#include <optional>

#include "filters/matte_warp/filter_mode.h"
#include "filters/matte_warp/mip_image.h"

namespace qv {

/// How a position names a pixel. The two differ below 0 only.
enum class Rounding { Down, TowardZero };

void sampleNearest(const Map8& source, Points points, SampleTarget out, Rounding rounding = Rounding::Down);
/// Pixel centres lie at +0.5.
void sampleBilinear(const Map8& source, Points points, SampleTarget out);

struct FilterSettings {
    FilterMode mode = FilterMode::Nearest;
    /// See `MipImage`.
    float footprintScale = 1;
};

/// A source with the filter that the user chose for it. It views the source's pixels.
class FilteredSampler {
public:
    /// `FilterMode::Mip` builds the pyramid here, as a step of the run of `abort`: a stop shows there.
    FilteredSampler(const Map8& source, FilterSettings settings, AbortRecord* abort);

    FilterMode mode() const { return mode_; }
    const Map8& source() const { return source_; }

    /// At points: in `FilterMode::Nearest` the pixel that each lies in, else bilinearly.
    void sample(Points points, SampleTarget out) const;
    /// Over areas. Only in `FilterMode::Mip`.
    const MipImage& mip() const { return *mip_; }

private:
    Map8 source_;
    FilterMode mode_;
    std::optional<MipImage> mip_;
};

}  // namespace qv
