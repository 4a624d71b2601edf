// One parameter of one instance over time, and the form in which a plug-in gets to see it.
#pragma once

#include <map>
#include <optional>

#include "standin/plugin.h"

namespace qv::standin {

/// A definition that holds a value, with whatever that value points at. The plug-in may write to it.
struct BoundParam {
    ParamDef def;
    std::shared_ptr<const Picture> picture;
    Plugin::ArbitraryValue arbitrary;
};

/// A point's is in percent. Nothing for arbitrary data, which only the plug-in can read.
ParamValue declaredDefault(const ParamDef& def);

class ParamTrack {
public:
    /// Starts at the declared default. `layerSize` turns a point's percentages into pixels.
    ParamTrack(Plugin& plugin, int index, Size layerSize);

    /// Without a frame, the value holds at all times and any keyframes go.
    void set(ParamValue value, std::optional<int> keyframe);
    const std::map<int, ParamValue>& keyframes() const { return keyframes_; }

    /// Linear between keyframes, except that checkboxes, popups and layers hold their value up to the next.
    BoundParam bind(double frame) const;
    /// The value that a definition of this parameter holds. Not for layers.
    ParamValue valueIn(const ParamDef& def) const;

private:
    BoundParam bindValue(const ParamValue& value, double frame) const;

    Plugin* plugin_;
    ParamDef declared_;
    ParamValue constant_;
    std::map<int, ParamValue> keyframes_;
};

}  // namespace qv::standin
