// One-dimensional filter kernels, from whose integrals a filter takes its weights.
#pragma once

#include <cmath>

namespace qv {

class Kernel {
public:
    /// `count` is the number of intervals of every integral.
    Kernel(int count, float scale) : count_(count), scale_(scale) {}
    virtual ~Kernel() = default;

    virtual float evaluate(float x) const = 0;

    /// By the trapezoid rule.
    float integrate(float x0, float x1) const {
        const float h = (x1 - x0) / float(count_);
        double sum = 0;
        for (int i = 1; i < count_; ++i) sum += evaluate(x0 + float(i) * h);
        return float((evaluate(x0) + evaluate(x1)) * h * 0.5f + sum * h);
    }

    float scale() const { return scale_; }

private:
    int count_;
    float scale_;
};

class GaussianKernel final : public Kernel {
public:
    using Kernel::Kernel;

    float evaluate(float x) const override {
        const float t = x * scale();
        return float(std::exp(-double(t * t)));
    }
};

}  // namespace qv
