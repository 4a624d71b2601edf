// The skeleton that every plug-in shares: the host's commands, and the hooks' defaults.
#include <array>

#include "host/about_box.h"
#include "host/colour_keys.h"
#include "host/effect.h"
#include "host/global_record.h"
#include "host/object_handle.h"
#include "host/sequence_record.h"
#include "host/suites.h"
#include "host/ui_events.h"
#include "platform/host_memory.h"

namespace qv {
namespace {

constexpr const char* versionLabel = "Quorvalen 1";

/// No exception may reach the host, and the only ones there are tell of a heap that is full or a size beyond it.
template <class Handler>
HostError withoutExceptions(Handler handler) noexcept {
    try {
        return handler();
    } catch (...) {
        return HostError::OutOfMemory;
    }
}

// Render gets a guard of its own inside dispatchCommand's. The outer one can only return a code;
// here a thrown failure becomes a value first, so the message can still be written before the host
// sees the result.
HostError guardedRender(const HostCall& call) {
    const HostError error = withoutExceptions([&] { return theEffect().render(call); });
    call.out.outFlags |= OutFlag::RefreshUi;
    if (error == HostError::OutOfMemory) {
        const std::string_view name = theEffectInfo().name;
        // The name is a string_view and need not end in a zero, so the precision limits how much
        // is read; the format takes it as an int.
        call.in.utilities->print(call.out.message, "%.*s out of memory.", int(name.size()), name.data());
        call.out.outFlags |= OutFlag::DisplayMessage;
    }
    return error;
}

void showAlphaInSlider(const HostCall& call, const ColourAlphaPair& pair) {
    ParamDef& slider = *call.params[pair.alphaSlider];
    // value() gives a reference into the slider's definition, so this changes the parameter
    // itself, and the redraw below passes the new value on.
    slider.value() = call.params[pair.colour]->colour.value.alpha;
    redrawParamUi(call, pair.alphaSlider, slider);
}

void takeAlphaFromSlider(const HostCall& call, const ColourAlphaPair& pair) {
    ParamDef& colour = *call.params[pair.colour];
    // The cast keeps the low eight bits: 255 stays 255, but 256 would become 0, so the slider's
    // range has to end at 255.
    colour.colour.value.alpha = static_cast<std::uint8_t>(call.params[pair.alphaSlider]->value());
    colour.markChanged();
}

void handleUserChangedParam(const HostCall& call, int index) {
    if (index == bannerParam) {
        if (SequenceRecord* record = getSequenceRecord(call.in)) record->setKeyMask(0);
        return;
    }
    for (const ColourAlphaPair& pair : theEffectInfo().colourAlphaPairs) {
        // Parameter 0 is the input layer, so a colour index of 0 can only mean an entry with no
        // pair in it.
        if (!pair.colour) continue;
        if (index == pair.alphaSlider) takeAlphaFromSlider(call, pair);
        if (index == pair.colour) showAlphaInSlider(call, pair);
    }
}

HostError handleCommand(Command command, const HostCall& call, void* extra) {
    if (command == Command::ArbitraryData) return handleArbitraryData(call, *static_cast<ArbitraryRequest*>(extra));

    // Both binds come before the handlers below, which allocate through the host; the registry's
    // copy is also what unloadLibrary falls back on.
    bindHostMemory(call.in);
    bindHandleRegistry(call.in);
    switch (command) {
        case Command::About: return showAbout(call, theEffectInfo());
        case Command::GlobalSetup: return theEffect().globalSetup(call);
        case Command::GlobalSetdown: return globalSetdown(call);
        case Command::ParamsSetup: return theEffect().setupParams(call);
        case Command::SequenceSetup: return setupSequence(call);
        case Command::SequenceResetup: return resetupSequence(call);
        case Command::SequenceFlatten: return flattenSequence(call);
        case Command::SequenceSetdown: return setdownSequence(call);
        case Command::Render: return guardedRender(call);
        case Command::ParamChanged: return theEffect().userChangedParam(call, *static_cast<ParamChange*>(extra));
        case Command::UpdateParamsUi: return theEffect().updateParamsUi(call);
        case Command::Event: return dispatchUiEvent(call, *static_cast<EventRecord*>(extra));
        default: return HostError::None;
    }
}

}  // namespace

HostError Effect::globalSetup(const HostCall& call) {
    call.out.version = pluginVersion;
    call.out.outFlags |= theEffectInfo().outFlags;
    const HostError error = setupGlobalRecord(call, versionLabel);
    // Tests the handle and not the error, because setupGlobalRecord can store a record and still
    // return the error of its path query.
    if (call.out.globalData) call.in.utilities->lockHandle(call.out.globalData);  // until global setdown
    return error;
}

HostError Effect::userChangedParam(const HostCall& call, const ParamChange& change) {
    handleUserChangedParam(call, change.index);
    return HostError::None;
}

// Goes one way only, from colour to slider, so the colour's alpha wins when the two differ.
HostError Effect::updateParamsUi(const HostCall& call) {
    for (const ColourAlphaPair& pair : theEffectInfo().colourAlphaPairs) {
        if (pair.colour) showAlphaInSlider(call, pair);
    }
    return HostError::None;
}

HostError dispatchCommand(Command command, const HostCall& call, void* extra) noexcept {
    return withoutExceptions([&] { return handleCommand(command, call, extra); });
}

void unloadLibrary() noexcept {
    // Registered objects go before the effect's own unload. There is no input record here, so the
    // releases use the callbacks that were bound last.
    HandleRegistry::releaseAll();
    theEffect().unload();
}

}  // namespace qv
