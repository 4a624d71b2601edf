/*
 * Looks up host function tables by name and version and gives them back, turning a failure into a
 * message for the user. ParamUtils pairs the two steps for the parameter suite, and redrawParamUi
 * uses it for a single call. A missing suite shows as a null pointer, which has to be tested
 * before use.
 */
#include "host/suites.h"

namespace qv {
namespace {

HostError reportFailure(const HostCall& call, const char* text) {
    call.out.outFlags |= OutFlag::DisplayMessage;
    // The text goes in as an argument, so a percent sign in it is printed and not read as a
    // format.
    call.in.utilities->print(call.out.message, "%s", text);
    return HostError::BadCallbackParameter;
}

}  // namespace

HostError acquireSuite(const HostCall& call, const char* name, int version, const char* errorText, const void** suite) {
    *suite = nullptr;
    if (call.in.basicSuite) call.in.basicSuite->acquire(name, version, suite);
    if (!*suite) return reportFailure(call, errorText ? errorText : "Not able to acquire AEFX Suite.");
    return HostError::None;
}

HostError releaseSuite(const HostCall& call, const char* name, int version, const char* errorText) {
    if (!call.in.basicSuite) return reportFailure(call, errorText ? errorText : "Not able to release AEFX Suite.");
    call.in.basicSuite->release(name, version);
    return HostError::None;
}

const ParamUtilsSuite* acquireParamUtilsSuite(const HostCall& call) {
    const void* suite = nullptr;
    acquireSuite(call, ParamUtilsSuite::name, ParamUtilsSuite::version, "Failed to acquire suite.", &suite);
    return static_cast<const ParamUtilsSuite*>(suite);
}

void releaseParamUtilsSuite(const HostCall& call) {
    releaseSuite(call, ParamUtilsSuite::name, ParamUtilsSuite::version, "Failed to release suite.");
}

void redrawParamUi(const HostCall& call, int index, const ParamDef& param) {
    // The suite object lives until the end of the if statement, so the release comes after the
    // update call.
    if (const ParamUtils suite(call); suite) suite->updateParamUi(call.in.effect, index, &param);
}

}  // namespace qv
