#include "standin/instance_callbacks.h"

#include <algorithm>
#include <string_view>

#include "standin/errors.h"

namespace qv::standin {
namespace {

bool isSameLoan(const ParamDef& a, const ParamDef& b) {
    if (a.type != b.type || std::string_view(a.name) != b.name) return false;
    if (a.type == ParamType::Layer) return a.layer.pixels == b.layer.pixels;
    return a.type != ParamType::Arbitrary || a.arbitrary.value == b.arbitrary.value;
}

}  // namespace

/// No exception may pass through the plug-in. One that is the user's to hear of is thrown again after the command.
template <class Work>
HostError InstanceCallbacks::answer(EffectRef effect, Work work) noexcept {
    Instance& instance = *EffectOwner::of(effect).instance;
    try {
        return work(instance);
    } catch (const PluginError& error) {
        return error.code;
    } catch (...) {
        instance.callbackFailure_ = std::current_exception();
        return HostError::BadCallbackParameter;
    }
}

HostError InstanceCallbacks::lend(Instance& instance, int index, double frame, ParamDef* result) {
    if (const HostError refusal = instance.onCheckout ? instance.onCheckout() : HostError::None; failed(refusal))
        return refusal;
    *result = instance.checkouts_.emplace_back(instance.tracks_.at(index).bind(frame)).def;
    return HostError::None;
}

HostError InstanceCallbacks::checkoutParam(EffectRef effect, std::int32_t index, std::int32_t time,
                                           std::int32_t timeStep, std::uint32_t /*timeScale*/, ParamDef* result) {
    const double frame = timeStep != 0 ? double(time) / timeStep : 0;
    return answer(effect, [&](Instance& instance) { return lend(instance, index, frame, result); });
}

HostError InstanceCallbacks::checkin(EffectRef effect, ParamDef* param) {
    return answer(effect, [&](Instance& instance) {
        auto& loans = instance.checkouts_;
        const auto loan = std::find_if(loans.begin(), loans.end(),
                                       [&](const BoundParam& lent) { return isSameLoan(lent.def, *param); });
        if (loan == loans.end()) throw std::logic_error("the plug-in checked in what it had not checked out");
        loans.erase(loan);
        return HostError::None;
    });
}

HostError InstanceCallbacks::progress(EffectRef effect, std::int32_t /*done*/, std::int32_t /*total*/) {
    return answer(effect,
                  [](Instance& instance) { return instance.onProgress ? instance.onProgress() : HostError::None; });
}

HostError InstanceCallbacks::updateParamUi(EffectRef effect, std::int32_t index, const ParamDef* param) {
    return answer(effect, [&](Instance& instance) {
        instance.redrawn_.emplace_back(index, instance.tracks_.at(index).valueIn(*param));
        return HostError::None;
    });
}

HostError InstanceCallbacks::keyframeCount(EffectRef effect, std::int32_t index, std::int32_t* count) {
    return answer(effect, [&](Instance& instance) {
        const auto& keyframes = instance.tracks_.at(index).keyframes();
        *count = keyframes.empty() ? ParamUtilsSuite::noKeyframes : std::int32_t(keyframes.size());
        return HostError::None;
    });
}

HostError InstanceCallbacks::checkoutKeyframe(EffectRef effect, std::int32_t index, std::int32_t keyframe,
                                              std::int32_t* time, std::uint32_t* timeScale, ParamDef* result) {
    return answer(effect, [&](Instance& instance) {
        const auto& keyframes = instance.tracks_.at(index).keyframes();
        if (std::size_t(keyframe) >= keyframes.size()) return HostError::BadCallbackParameter;
        const int frame = std::next(keyframes.begin(), keyframe)->first;
        *time = frame * instance.options.timeStep;
        *timeScale = instance.options.timeScale;
        return lend(instance, index, frame, result);
    });
}

HostError InstanceCallbacks::acquireSuite(const char* name, std::int32_t version, const void** suite) {
    static constexpr ParamUtilsSuite paramUtils{updateParamUi, keyframeCount, checkoutKeyframe, checkin};
    const bool known = std::string_view(name) == ParamUtilsSuite::name && version == ParamUtilsSuite::version;
    *suite = known ? &paramUtils : nullptr;
    return known ? HostError::None : HostError::BadCallbackParameter;
}

void InstanceCallbacks::install(InData& in) {
    static constexpr BasicSuite basicSuite{acquireSuite, [](const char*, std::int32_t) { return HostError::None; }};
    in.basicSuite = &basicSuite;
    in.interaction.checkoutParam = checkoutParam;
    in.interaction.checkinParam = checkin;
    in.interaction.progress = progress;
}

}  // namespace qv::standin
