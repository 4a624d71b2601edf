// What a plug-in can ask of an instance while it handles a command.
#pragma once

#include "standin/instance.h"

namespace qv::standin {

struct InstanceCallbacks {
    static void install(InData& in);

private:
    template <class Work>
    static HostError answer(EffectRef effect, Work work) noexcept;
    static HostError lend(Instance& instance, int index, double frame, ParamDef* result);

    static HostError checkoutParam(EffectRef effect, std::int32_t index, std::int32_t time, std::int32_t timeStep,
                                   std::uint32_t timeScale, ParamDef* result);
    static HostError checkin(EffectRef effect, ParamDef* param);
    static HostError progress(EffectRef effect, std::int32_t done, std::int32_t total);
    static HostError updateParamUi(EffectRef effect, std::int32_t index, const ParamDef* param);
    static HostError keyframeCount(EffectRef effect, std::int32_t index, std::int32_t* count);
    static HostError checkoutKeyframe(EffectRef effect, std::int32_t index, std::int32_t keyframe, std::int32_t* time,
                                      std::uint32_t* timeScale, ParamDef* result);
    static HostError acquireSuite(const char* name, std::int32_t version, const void** suite);
};

}  // namespace qv::standin
