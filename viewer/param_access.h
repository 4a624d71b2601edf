// The host's parameters as the Viewer's controls see them: plain numbers, or lengths and points in Viewer pixels.
#pragma once

#include "imaging/vector.h"
#include "platform/host_api.h"

namespace qv {

/// Without a parameter list it reads 0 and writes nothing. Nor does it write what 16.16 cannot hold.
class ParamAccess {
public:
    /// The records of the event being handled. They are not valid beyond it.
    void setHostRecords(const HostCall& call, EventRecord* event);
    HostCall hostCall() const { return {*in_, *out_, params_}; }
    InData* inputRecord() const { return in_; }
    OutData* outputRecord() const { return out_; }
    EventRecord* eventRecord() const { return event_; }
    ParamDef* param(int index) const { return params_ ? params_[index] : nullptr; }

    /// Viewer pixels to a pixel of the layer at full resolution, across and down: the scale of the picture that
    /// handles are drawn over, which need not be the same on both axes.
    void setScale(Vec2 scale) { scale_ = scale; }

    /// The value word of an integer slider or a popup.
    int paramInt(int index) const { return param(index) ? param(index)->value() : 0; }

    double paramValue(int index) const { return double(paramInt(index)) / fixedOne; }
    void setParamValue(int index, double value) const;

    /// Lengths are measured in the layer's vertical pixels, unless they are widths, in its horizontal ones.
    enum class Along { Down, Across };

    double scaledParamValue(int index, Along along = Along::Down) const { return paramValue(index) * scale(along); }
    /// A handle that has not moved leaves the value exactly as it is, and so does a point's coordinate. By way of a
    /// float, 250 could come back as 249.99997, which an effect that counts whole pixels takes for 249.
    void setScaledParamValue(int index, float value, Along along = Along::Down) const;

    /// From the layer's upper left corner, y upwards.
    Vec2 scaledPointValue(int index) const;
    void setScaledPointValue(int index, Vec2 point) const;

private:
    float scale(Along along) const { return along == Along::Across ? scale_.x : scale_.y; }
    struct PointScale {
        double x, y;
    };
    PointScale pointScale() const;
    /// Full-resolution pixels to one that is rendered, across and down.
    struct Coarseness {
        float across, down;
    };
    Coarseness downsampling() const;

    InData* in_ = nullptr;
    OutData* out_ = nullptr;
    ParamDef** params_ = nullptr;
    EventRecord* event_ = nullptr;
    Vec2 scale_ = Vec2::one;
};

}  // namespace qv
