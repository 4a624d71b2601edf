// A streak whose length follows a matte: none where the matte is black, the whole direction where it is white.
#pragma once

#include "filters/matte_warp/direction.h"
#include "imaging/operation.h"

namespace qv::smear {

/// Makes each pixel the average of the source over a digital line segment; when filtered, over two that lie side by
/// side. Run as (source, matte, destination); source and destination must differ.
class MatteLineBlur final : public CombineOperation<Map8> {
public:
    explicit MatteLineBlur(const Direction& direction) : direction_(direction) {}

private:
    void processBand(const Map8& source, const Map8& matte, Map8& dst) override;

    Direction direction_;
};

}  // namespace qv::smear
