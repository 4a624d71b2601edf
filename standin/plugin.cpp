/*
 * Loads a plug-in's library, takes it through global setup and the declaration of its parameters,
 * and carries commands to its entry point until it is set down. The constructor refuses a plug-in
 * whose answers differ from its PiPL. Callbacks are plain functions, so they find their `Plugin`
 * through the `EffectRef` in the input record, which points at `owner_`. `send` passes the global
 * data out with a command and takes it back afterwards, even when the plug-in reports an error.
 */
#include "standin/plugin.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "standin/errors.h"
#include "standin/memory.h"

namespace qv::standin {
namespace {

int print(char* text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // Text longer than `OutData::message` holds is cut, yet the length returned is that of the
    // whole text.
    const int length = std::vsnprintf(text, sizeof OutData::message, format, arguments);
    va_end(arguments);
    return length;
}

char* copyString(char* to, const char* from) {
    return static_cast<char*>(std::memcpy(to, from, std::strlen(from) + 1));
}

// The loader names the file it could not map, which may be one that the plug-in needs rather than the plug-in.
platform::SharedLibrary load(const Pipl& pipl) {
    try {
        return platform::SharedLibrary(pipl.file);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error("cannot load " + pipl.name + ": " + error.what());
    }
}

}  // namespace

// Members are built in the order of their declaration: `load` reads `pipl_`, and the entry point
// is looked up in `library_`, so these must stay in that order.
Plugin::Plugin(Pipl pipl)
    : pipl_(std::move(pipl)), library_(load(pipl_)), entry_(library_.entryPoint(pipl_.entryPoint.c_str())) {
    if (!entry_) throw BadInput(name() + " does not export '" + pipl_.entryPoint + "', as its PiPL says");
    try {
        setUp();
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so the plug-in is set down
        // here, while its library is still loaded.
        setDown();
        throw;
    }
}

Plugin::~Plugin() { setDown(); }

void Plugin::setUp() {
    const OutData setup = send(Command::GlobalSetup);
    if (setup.version != pipl_.version || setup.outFlags != pipl_.outFlags)
        throw BadInput(name() + " must report the version and the out flags that its PiPL has");

    // The input layer takes index 0 before the plug-in appends its own parameters, whose first
    // therefore gets index 1.
    params_.push_back({.type = ParamType::Layer, .name = "Input", .layer = {}});
    if (std::size_t(send(Command::ParamsSetup).paramCount) != params_.size())
        throw BadInput(name() + " must report as many parameters as it declares");
}

// Calls the entry point directly, since `send` would throw on an error. The initial arbitrary
// values go before the global setdown, because disposing of them still hands the plug-in its
// global data.
void Plugin::setDown() noexcept {
    for (const ParamDef& param : params_) {
        if (param.type == ParamType::Arbitrary) DisposeValue{this}(param.arbitrary.initial);
    }
    InData in = baseInData();
    OutData out{.globalData = globalData_};
    if (globalData_) platform::callEntry(entry_, Command::GlobalSetdown, &in, &out, nullptr, nullptr, nullptr);
}

// What `result` points at depends on `what`: a pointer for the window and the instance, but a
// buffer of `maxPathSize` characters for the path, which is cut if longer.
HostError Plugin::platformData(EffectRef effect, PlatformData what, void* result) {
    const Plugin& plugin = *EffectOwner::of(effect).plugin;
    switch (what) {
        case PlatformData::MainWindow: *static_cast<void**>(result) = plugin.mainWindow_->handle(); break;
        case PlatformData::PluginInstance: *static_cast<void**>(result) = plugin.library_.instance(); break;
        case PlatformData::PluginPath:
            std::snprintf(static_cast<char*>(result), maxPathSize, "%s", plugin.pipl_.file.string().c_str());
            break;
        default: return HostError::BadCallbackParameter;
    }
    return HostError::None;
}

InData Plugin::baseInData() {
    // Built on the first call and shared by all plug-ins, so it must hold nothing that belongs to
    // one of them.
    static const UtilityCallbacks utilities = [] {
        UtilityCallbacks callbacks{.print = print, .copyString = copyString, .platformData = platformData};
        HostMemory::install(callbacks);
        return callbacks;
    }();

    InData in{.utilities = &utilities, .effect = &owner_, .globalData = globalData_};
    in.interaction.addParam = [](EffectRef effect, std::int32_t index, const ParamDef* param) {
        if (index != appendParam) return HostError::BadCallbackParameter;
        // Appending may move the elements, so no pointer into `params_` holds until the
        // declaration is over.
        EffectOwner::of(effect).plugin->params_.push_back(*param);
        return HostError::None;
    };
    in.interaction.registerUi = [](EffectRef effect, const CustomUiInfo* info) {
        EffectOwner::of(effect).plugin->customUi_ = *info;
        return HostError::None;
    };
    return in;
}

void Plugin::send(Command command, InData in, OutData& out, ParamDef** params, Frame* output, void* extra) {
    // Clears what an earlier command left but keeps the data handles, so a plug-in that does not
    // touch them hands the same ones back.
    out = {.globalData = globalData_, .sequenceData = in.sequenceData};
    // Command 22 also comes from within the callbacks of other commands, which must not have blocks moved under them.
    if (command != Command::ArbitraryData) HostMemory::get().betweenCommands();
    const HostError error = platform::callEntry(entry_, command, &in, &out, params, output, extra);
    // Taken before the error is looked at: if global setup allocates and then fails, `setDown`
    // still has the handle to pass on.
    globalData_ = out.globalData;
    if (failed(error))
        throw PluginError(name(), command, error, has(out.outFlags, OutFlag::DisplayMessage) ? out.message : "");
}

OutData Plugin::send(Command command, void* extra) {
    OutData out{};
    send(command, baseInData(), out, nullptr, nullptr, extra);
    return out;
}

// Runs as a deleter and within the `noexcept` `setDown`, so the plug-in's answer is ignored. It
// calls into the plug-in, so an `ArbitraryValue` must be gone before its `Plugin` is.
void Plugin::DisposeValue::operator()(Handle value) const {
    InData in = plugin->baseInData();
    OutData out{};
    ArbitraryRequest request{.selector = ArbitrarySelector::Dispose, .value = value};
    platform::callEntry(plugin->entry_, Command::ArbitraryData, &in, &out, nullptr, nullptr, &request);
}

// No value goes with the request, so `flatten` relies on one size that fits whichever value it is
// given.
std::size_t Plugin::flatSize() {
    std::uint32_t size = 0;
    ArbitraryRequest request{.selector = ArbitrarySelector::FlatSize, .size = &size};
    send(Command::ArbitraryData, &request);
    return size;
}

Bytes Plugin::flatten(Handle value) {
    Bytes flat(flatSize());
    ArbitraryRequest request{.selector = ArbitrarySelector::Flatten,
                             .value = value,
                             .buffer = flat.data(),
                             .bufferSize = std::uint32_t(flat.size())};
    send(Command::ArbitraryData, &request);
    return flat;
}

Plugin::ArbitraryValue Plugin::make(ArbitraryRequest request) {
    Handle result = nullptr;
    // The request is this function's own copy, so the pointer to a local does not reach the
    // caller. If `send` throws, no value is wrapped and none is disposed of.
    request.result = &result;
    send(Command::ArbitraryData, &request);
    return {result, DisposeValue{this}};
}

Plugin::ArbitraryValue Plugin::unflatten(Bytes flat) {
    return make(
        {.selector = ArbitrarySelector::Unflatten, .buffer = flat.data(), .bufferSize = std::uint32_t(flat.size())});
}

Plugin::ArbitraryValue Plugin::interpolate(Handle from, Handle to, double fraction) {
    return make({.selector = ArbitrarySelector::Interpolate, .value = from, .other = to, .fraction = fraction});
}

}  // namespace qv::standin
