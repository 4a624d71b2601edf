/*
 * Moves a gradient between a colour-key parameter of the host and a `ColourRamp`. Loading first
 * settles which slots belong to the gradient, then fills those records that are not in use from
 * the neighbouring keyframes, and hands them all to the ramp before a single `refresh`. Storing
 * goes the other way and renews the mask in the banner and the sequence record, from which the
 * next load starts. The value stays locked throughout either, since both may write to its records.
 */
#include "plugins/generate/ramp/gradient_param.h"

#include <optional>

#include "host/effect.h"
#include "host/sequence_record.h"
#include "host/suites.h"
#include "platform/host_memory.h"

namespace qv::ramp {
namespace {

// ---- The key mask

using KeyMask = std::uint32_t;

constexpr int keyCount = ColourKeyData::keyCount;
// The shift needs `keyCount` to be below the mask's 32 bits.
constexpr KeyMask allKeys = (1u << keyCount) - 1;
constexpr KeyMask endKeys = 1u << ColourRamp::startSlot | 1u << ColourRamp::endSlot;

/// Every gradient has its two ends, so a mask without them is none yet, or a damaged one.
constexpr bool isRecorded(KeyMask mask) { return (mask & endKeys) == endKeys; }

KeyMask maskOf(const ColourKeyData& data) {
    KeyMask mask = 0;
    for (int slot = 0; slot < keyCount; ++slot) mask |= KeyMask(data.keys[slot].used != 0) << slot;
    return mask;
}

void recordKeyMask(const HostCall& call, KeyMask mask) {
    call.params[bannerParam]->value() = std::int32_t(mask);
    if (SequenceRecord* record = getSequenceRecord(call.in)) record->setKeyMask(mask);
}

/// The banner's, else the sequence record's, else that of the keys in use.
KeyMask settleKeyMask(const HostCall& call, const ColourKeyData& data) {
    std::int32_t& banner = call.params[bannerParam]->value();
    if (!isRecorded(KeyMask(banner))) {
        const SequenceRecord* record = getSequenceRecord(call.in);
        recordKeyMask(call, record && isRecorded(record->keyMask()) ? record->keyMask() : maskOf(data));
    }
    // `banner` is a reference, so it already shows what was just recorded. Bits past the last
    // record are dropped and the ends forced in: if only records 0 and 2 are in use, the mask of 5
    // becomes 7.
    return (KeyMask(banner) & allKeys) | endKeys;
}

// ---- Keys that only other keyframes hold

float inSeconds(std::int32_t time, std::uint32_t timeScale) { return timeScale ? float(double(time) / timeScale) : 0; }

/// Of the keys it is offered, the nearest on either side of a moment.
class NeighbouringKeys {
public:
    explicit NeighbouringKeys(float now) : now_(now) {}

    // A keyframe at the very moment counts for neither side, and of two at the same time the first
    // one offered stays.
    void offer(const ColourKey& key, float time) {
        if (!key.used) return;
        if (time < now_ && (!before_ || time > before_->time)) before_ = {key, time};
        if (time > now_ && (!after_ || time < after_->time)) after_ = {key, time};
    }

    /// `key` stays unused, so that the next load looks afresh.
    void fill(ColourKey& key) const {
        // The strict comparisons in `offer` keep the divisor above zero. With neighbours at 1 s
        // and 3 s, a moment of 1.5 s gives a share of 0.25. When there is no neighbour at all, the
        // key keeps the colour and position it had.
        if (before_ && after_)
            key.interpolate(before_->key, after_->key, (now_ - before_->time) / (after_->time - before_->time));
        else if (before_ || after_)
            key.assign((before_ ? before_ : after_)->key);
        key.used = false;
    }

private:
    // Holds the key by value, because the keyframe's data is unlocked and checked in before `fill`
    // runs.
    struct TimedKey {
        ColourKey key;
        float time;
    };

    float now_;
    std::optional<TimedKey> before_, after_;
};

HostError offerKeyframe(const HostCall& call, const ParamUtils& suite, int index, int keyframe, int slot,
                        NeighbouringKeys& neighbours) {
    ParamDef param = initParamDef("", ParamType::NoData);
    std::int32_t time = 0;
    std::uint32_t timeScale = 0;
    HostError error = suite->checkoutKeyframe(call.in.effect, index, keyframe, &time, &timeScale, &param);
    if (failed(error)) return error;

    // The host may lend the very value that is being filled, which has to stay locked.
    Handle value = param.arbitrary.value;
    if (value && value != call.params[index]->arbitrary.value) {
        // The lock ends with this statement, before the keyframe goes back to the host. A failed
        // lock does not return early, so that the keyframe is still checked in.
        if (const Locked<ColourKeyData> data(call.in, value); data)
            neighbours.offer(data->keys[slot], inSeconds(time, timeScale));
        else
            error = HostError::OutOfMemory;
    }
    suite->checkinKeyframe(call.in.effect, &param);
    return error;
}

HostError keyAtCurrentTime(const HostCall& call, int index, int slot, ColourKey& key) {
    const ParamUtils suite(call);
    if (!suite) return HostError::None;
    std::int32_t keyframes = ParamUtilsSuite::noKeyframes;
    HostError result = suite->keyframeCount(call.in.effect, index, &keyframes);

    NeighbouringKeys neighbours(inSeconds(call.in.currentTime, call.in.timeScale));
    // One failing keyframe does not end the search: the last error is returned, and the key is
    // filled from the others.
    for (int keyframe = 0; keyframe < keyframes; ++keyframe) {
        if (const HostError error = offerKeyframe(call, suite, index, keyframe, slot, neighbours); failed(error))
            result = error;
    }
    neighbours.fill(key);
    return result;
}

// ---- Records and slots

HostError loadRampKeys(const HostCall& call, int index, ColourKeyData& data, ColourRamp& ramp) {
    const ColourRamp::Slots slots(settleKeyMask(call, data));
    // `appendSlot` can only add, so a ramp with other slots starts anew, which also makes it
    // smooth and not cyclic. With the same slots, appending does nothing and the keys are
    // overwritten in place.
    if (ramp.usedSlots() != slots) ramp = ColourRamp(keyCount);

    HostError result = HostError::None;
    for (int slot = 0; slot < keyCount; ++slot) {
        if (!slots[slot]) continue;
        ColourKey& key = data.keys[slot];
        if (!key.used) {
            if (const HostError error = keyAtCurrentTime(call, index, slot, key); failed(error)) result = error;
        }
        const auto [red, green, blue, alpha] = key.colour;
        ramp.appendSlot(slot);
        ramp.setSlotKey(slot, {red, green, blue, alpha}, key.position);
    }
    ramp.refresh();
    return result;
}

void storeRampKeys(const HostCall& call, ColourKeyData& data, const ColourRamp& ramp) {
    for (ColourKey& key : data.keys) key.used = false;
    for (int index = 0; index < ramp.count(); ++index) {
        // A ramp may have more slots than there are records, and keys in those slots are not
        // stored. On a cyclic ramp, the end record receives the start key's colour.
        if (ramp.slotOf(index) < keyCount)
            setGradientKey(data, ramp.slotOf(index), ramp.key(index).position, ramp.shownColour(index));
    }
    // Taken once the records are final. A deleted key left in the mask would count as one that
    // only other keyframes hold, and the next load would bring it back.
    recordKeyMask(call, maskOf(data));
}

}  // namespace

void addGradientParam(ParamList& params, const InData& in, const char* name, int uiWidth, int uiHeight,
                      const ColourKeyData& defaultKeys) {
    ParamDef def = initParamDef(name, ParamType::Arbitrary, ParamFlag::None, UiFlag::CustomControl);
    def.uiWidth = std::int16_t(uiWidth);
    def.uiHeight = std::int16_t(uiHeight);
    def.arbitrary.id = -1;
    params.fail(newColourKeyData(in, &def.arbitrary.initial, &defaultKeys));
    // The host owns the default only once it has taken the parameter.
    if (!params.add(def) && def.arbitrary.initial) in.utilities->disposeHandle(def.arbitrary.initial);
}

HostError loadRampParam(const HostCall& call, int index, ColourRamp& ramp) {
    Handle value = call.params ? call.params[index]->arbitrary.value : nullptr;
    if (!value) return HostError::None;
    const Locked<ColourKeyData> data(call.in, value);
    return data ? loadRampKeys(call, index, *data, ramp) : HostError::OutOfMemory;
}

void storeRampParam(const HostCall& call, int index, const ColourRamp& ramp) {
    if (!call.params) return;
    if (const Locked<ColourKeyData> data(call.in, call.params[index]->arbitrary.value); data) {
        storeRampKeys(call, *data, ramp);
        call.params[index]->markChanged();
    }
}

}  // namespace qv::ramp
