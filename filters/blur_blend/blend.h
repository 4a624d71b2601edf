// Combining an effect with its source: the Blending stage, and the Process Alpha step that follows it.
#pragma once

#include <variant>

#include "imaging/fuzzy.h"
#include "imaging/operation.h"

namespace qv {

/// The "Method" popup offers those from `Luminance` to `Difference` or `Composite`, after "None" and "Mix".
enum class BlendMethod {
    Luminance,
    Chroma,
    Hue,
    Saturation,
    Value,
    Colour,
    Darken,
    Lighten,
    Screen,
    Multiply,
    Add,
    Subtract,
    Difference,
    Composite,
    Extrapolate,
    ChannelMin,
    ChannelMax,
};

/// The "Process Alpha" popup: the effect's own alpha, the source's, or 255.
enum class AlphaMode { Yes, No, Opaque };

/// A weighted sum, run as (source, effect, destination).
class MixOperation final : public CombineOperation<Map8> {
public:
    MixOperation(float sourceWeight, float effectWeight) : sourceWeight_(sourceWeight), effectWeight_(effectWeight) {}

private:
    void processBand(const Map8& source, const Map8& effect, Map8& dst) override;

    float sourceWeight_;
    float effectWeight_;
};

/// A blend method or logic operation, run as (source, effect, destination).
class BlendOperation final : public CombineOperation<Map8> {
public:
    void setMethod(BlendMethod method) { kernel_ = method; }
    void setLogic(LogicOp variant) { kernel_ = variant; }
    void setGains(float sourceGain, float effectGain);
    /// A two-sided fade: 0 gives the source, one half the method's result, 1 the effect.
    void setBlend(float blend);

private:
    enum class Half { Neither, Lower, Upper };

    void processBand(const Map8& source, const Map8& effect, Map8& dst) override;
    template <class Kernel>
    void fadeOperand(Kernel kernel, const Map8& source, const Map8& effect, Map8& dst) const;
    template <class Kernel>
    void fadeResult(Kernel kernel, const Map8& source, const Map8& effect, Map8& dst) const;
    bool isPlain() const { return half_ == Half::Neither && !gained_; }

    std::variant<LogicOp, BlendMethod> kernel_ = LogicOp::And;
    float sourceGain_ = 1;
    float effectGain_ = 1;
    bool gained_ = false;
    Half half_ = Half::Neither;
    float lowerWeight_ = 1;
    float upperWeight_ = 1;
};

/// The values of a "Blending" group.
struct BlendingSettings {
    static constexpr int none = 0;
    static constexpr int mix = 1;
    static constexpr int itemOf(BlendMethod method) { return int(method) + 2; }

    int methodItem = none;  ///< counted from 0
    float blendPercent = 50;
    float effectGainPercent = 100;
    float sourceGainPercent = 100;
};

/// Blends `region` of `output`, which holds the effect, with `source`.
void runBlendingStage(const Map8& source, Map8& output, const BlendingSettings& settings, AbortRecord& abort,
                      const Rect& region);

/// Covers all of `output`.
void runProcessAlpha(const Map8& source, Map8& output, AlphaMode mode, AbortRecord& abort);

}  // namespace qv
