// Keeps the highlights of a picture and turns the rest black.
#pragma once

#include <atomic>

#include "imaging/operation.h"

namespace qv::sparkle {

struct Threshold {
    int level = 229;  ///< the least mean of a colour that is kept, and apart from that the least alpha
    bool maskThroughAlpha = false;
};

class ThresholdOperation final : public Operation<Map8> {
public:
    explicit ThresholdOperation(const Threshold& threshold) : threshold_(threshold) {}

    /// After the run: whether every pixel had alpha 255.
    bool sourceWasOpaque() const { return opaque_; }

private:
    void processBand(const Map8& src, Map8& dst) override;

    Threshold threshold_;
    std::atomic<bool> opaque_ = true;
};

}  // namespace qv::sparkle
