/*
 * Holds a parameter's value over time, as one constant or as values keyed by whole frames, and
 * turns it into a definition for a given time. Values are kept in the project's own form, with
 * arbitrary data flat. `bind` picks the keyframes around the time, has `bindValue` fill a fresh
 * copy of the declared definition for each, and blends the two. `valueIn` goes the other way, from
 * a definition back to a value that `set` can store.
 */
#include "standin/param_track.h"

#include <algorithm>
#include <cmath>

namespace qv::standin {
namespace {

ParamValue defaultOf(Plugin& plugin, const ParamDef& def, Size layerSize) {
    if (def.type == ParamType::Arbitrary) return plugin.flatten(def.arbitrary.initial);
    if (def.type != ParamType::Point) return declaredDefault(def);
    // Multiplies before it divides, in 64 bits, so that the percentage keeps its fraction and the
    // product has room: 50 percent of 1920 gives 960.
    const auto toPixels = [](Fixed percent, int size) { return Fixed(std::int64_t{percent} * size / 100); };
    return FixedPoint{toPixels(def.point.initialX, layerSize.width), toPixels(def.point.initialY, layerSize.height)};
}

template <class T>
void moveTowards(T& value, T target, double fraction) {
    // The difference is taken in double, so two far ends of the integer range cannot overflow.
    // Halves round away from zero: from 10 to 20 at 0.25 is 12.5, stored as 13.
    value = static_cast<T>(std::llround(value + (double(target) - value) * fraction));
}

}  // namespace

ParamValue declaredDefault(const ParamDef& def) {
    switch (def.type) {
        case ParamType::Slider:
        case ParamType::FixedSlider: return def.slider.initial;
        case ParamType::Angle: return def.angle.initial;
        case ParamType::Checkbox: return std::int32_t{def.checkbox.initial};
        case ParamType::Popup: return std::int32_t{def.popup.initial};
        case ParamType::Colour: return def.colour.initial;
        case ParamType::Point: return FixedPoint{def.point.initialX, def.point.initialY};
        case ParamType::Layer: return std::shared_ptr<Clip>();
        default: return {};
    }
}

// `constant_` is computed from `declared_`, so `declared_` must stay declared before it in the
// class. The plug-in is kept by pointer and must outlive the track.
ParamTrack::ParamTrack(Plugin& plugin, int index, Size layerSize)
    : plugin_(&plugin), declared_(plugin.params().at(index)), constant_(defaultOf(plugin, declared_, layerSize)) {}

void ParamTrack::set(ParamValue value, std::optional<int> keyframe) {
    if (keyframe) {
        // Replaces a value already at that frame. `constant_` stays, unused by `bind` while there
        // are keyframes, but `valueIn` still reads it.
        keyframes_[*keyframe] = std::move(value);
    } else {
        keyframes_.clear();
        constant_ = std::move(value);
    }
}

// Goes by what the value holds, not by the definition's type. An empty value or a null clip leaves
// the definition as declared.
BoundParam ParamTrack::bindValue(const ParamValue& value, double frame) const {
    BoundParam bound{declared_};
    ParamDef& def = bound.def;
    if (const auto* word = std::get_if<std::int32_t>(&value)) {
        def.value() = *word;
    } else if (const auto* colour = std::get_if<HostColour>(&value)) {
        def.colour.value = *colour;
    } else if (const auto* point = std::get_if<FixedPoint>(&value)) {
        def.point.x = point->x;
        def.point.y = point->y;
    } else if (const auto* flat = std::get_if<Bytes>(&value)) {
        bound.arbitrary = plugin_->unflatten(*flat);
        def.arbitrary.value = bound.arbitrary.get();
    } else if (const auto* clip = std::get_if<std::shared_ptr<Clip>>(&value); clip && *clip) {
        bound.picture = (*clip)->frame(int(std::floor(frame)));
        def.layer = bound.picture->frame();
    }
    return bound;
}

BoundParam ParamTrack::bind(double frame) const {
    if (keyframes_.empty()) return bindValue(constant_, frame);
    // The first keyframe after the whole frame. With keyframes at 0 and 10, frame 2.5 finds 10, so
    // the previous is 0 and the fraction 0.25.
    const auto next = keyframes_.upper_bound(int(std::floor(frame)));
    if (next == keyframes_.begin()) return bindValue(next->second, frame);
    const auto previous = std::prev(next);
    BoundParam bound = bindValue(previous->second, frame);
    // Past the last keyframe its value holds; exactly on one, nothing is blended, nor is the
    // plug-in asked to.
    if (next == keyframes_.end() || previous->first == frame) return bound;

    const double fraction = (frame - previous->first) / (next->first - previous->first);
    const BoundParam target = bindValue(next->second, frame);
    ParamDef& def = bound.def;
    switch (def.type) {
        case ParamType::Slider:
        case ParamType::FixedSlider:
        case ParamType::Angle: moveTowards(def.value(), target.def.value(), fraction); break;
        case ParamType::Point:
            moveTowards(def.point.x, target.def.point.x, fraction);
            moveTowards(def.point.y, target.def.point.y, fraction);
            break;
        case ParamType::Colour:
            for (const auto byte : {&HostColour::alpha, &HostColour::red, &HostColour::green, &HostColour::blue})
                moveTowards(def.colour.value.*byte, target.def.colour.value.*byte, fraction);
            break;
        case ParamType::Arbitrary:
            bound.arbitrary = plugin_->interpolate(bound.arbitrary.get(), target.arbitrary.get(), fraction);
            // The blended value has replaced the one that the definition pointed at, so the
            // pointer is set anew.
            def.arbitrary.value = bound.arbitrary.get();
            break;
        default: break;
    }
    return bound;
}

ParamValue ParamTrack::valueIn(const ParamDef& def) const {
    // Only the kind of value in `constant_` matters here: a word stands for every type that keeps
    // its value in one.
    if (std::holds_alternative<std::int32_t>(constant_)) return def.value();
    if (def.type == ParamType::Colour) return def.colour.value;
    if (def.type == ParamType::Point) return FixedPoint{def.point.x, def.point.y};
    if (def.type == ParamType::Arbitrary) return plugin_->flatten(def.arbitrary.value);
    return constant_;
}

}  // namespace qv::standin
