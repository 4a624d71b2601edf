// Host services that come as tables of functions, acquired and released around every use.
#pragma once

#include "platform/host_api.h"

namespace qv {

/// On failure both show `errorText`, or a text of their own when it is null.
HostError acquireSuite(const HostCall& call, const char* name, int version, const char* errorText, const void** suite);
HostError releaseSuite(const HostCall& call, const char* name, int version, const char* errorText);

/// Null when the host has no such suite.
const ParamUtilsSuite* acquireParamUtilsSuite(const HostCall& call);
void releaseParamUtilsSuite(const HostCall& call);

/// Holds the parameter suite for a scope.
class ParamUtils {
public:
    explicit ParamUtils(const HostCall& call) : call_(call), suite_(acquireParamUtilsSuite(call)) {}
    ParamUtils(const ParamUtils&) = delete;
    ParamUtils& operator=(const ParamUtils&) = delete;
    ~ParamUtils() {
        if (suite_) releaseParamUtilsSuite(call_);
    }

    explicit operator bool() const { return suite_ != nullptr; }
    const ParamUtilsSuite* operator->() const { return suite_; }

private:
    HostCall call_;
    const ParamUtilsSuite* suite_;
};

/// Has the host redraw the control of a parameter whose value the plug-in has changed.
void redrawParamUi(const HostCall& call, int index, const ParamDef& param);

}  // namespace qv
