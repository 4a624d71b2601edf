// leftovers [NAME]: loads, uses and unloads that plug-in, or else thrower.dll, and fails if anything is left behind.
//
// Wine answers 0 when asked how many objects a process has, so they are counted by trying every handle.
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

#include "platform/windows/system.h"
#include "standin/effect_window.h"
#include "tests/platform/windows/thrower.h"

namespace qv::test {
namespace {

using namespace standin;

void require(bool condition, const std::string& otherwise) {
    if (!condition) throw std::runtime_error(otherwise);
}

// Starts at `step`, as 0 is no handle, and stops short of `end`: a step of 4 up to 2048 tries the
// 511 values from 4 to 2044.
int countHandles(std::uintptr_t step, std::uintptr_t end, const std::function<bool(HANDLE)>& exists) {
    int count = 0;
    for (std::uintptr_t handle = step; handle < end; handle += step) count += exists(reinterpret_cast<HANDLE>(handle));
    return count;
}

// Takes slots until none is left, then gives all of them back. Without that, the next round would
// find no slot for the library.
int countFreeTlsSlots() {
    std::vector<DWORD> slots;
    for (DWORD slot; (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;) slots.push_back(slot);
    for (const DWORD slot : slots) TlsFree(slot);
    return int(slots.size());
}

std::map<std::string, int> takeStock() {
    DWORD flags = 0;
    return {{"kernel handles", countHandles(4, 2048, [&](HANDLE h) { return GetHandleInformation(h, &flags); })},
            {"GDI objects", countHandles(1, 0x10000, [](HANDLE h) { return GetObjectType(h) != 0; })},
            {"free TLS slots", countFreeTlsSlots()}};
}

/// The first round is not counted: in it the system sets up what it keeps for the process.
void requireNoLeftovers(const std::filesystem::path& library, const std::function<void()>& round) {
    round();
    // Taken after the warm-up round, so that only what the second round adds or loses shows up.
    const auto before = takeStock();
    round();
    // This lookup adds no reference, so asking does not itself keep the library loaded.
    require(!GetModuleHandleW(library.c_str()), "the library is still loaded");
    std::string changes;
    for (const auto& [what, count] : takeStock()) {
        // A change either way counts: one slot not given back reads "free TLS slots changed by
        // -1". All changes are gathered before failing, so that one message names them all.
        if (count != before.at(what)) changes += what + " changed by " + std::to_string(count - before.at(what)) + '\n';
    }
    require(changes.empty(), changes);
}

// The locals go in reverse order, windows before the instance and the plug-in last. All must be
// gone on return, as the caller then checks that the library is unloaded.
void useEverything(const Pipl& pipl) {
    Plugin plugin(pipl);
    Instance instance(plugin, Clip::still(Picture({64, 48}, {255, 200, 100, 50})));
    EffectWindow closed(instance);
    const HostRect banner = closed.frameOf(1);
    closed.click({banner.left, banner.top});
    const auto boxes = plugin.takeShownBoxes();
    require(boxes.size() == 1 && boxes[0].title == "About...", "one click must close the About box");

    EffectWindow(instance).abandon();  // its Viewer is left for DllMain
}

void throwOnEveryBand(const std::filesystem::path& file) {
    // Outlives the library below, which keeps a pointer to `unloads` and increments it while being
    // unloaded.
    ThrowerRequest request{.kind = ThrowerRequest::Kind::ThrowOnEveryBand};
    {
        const platform::SharedLibrary library(file);
        InData in{};
        OutData out{};
        const HostError error =
            platform::callEntry(library.entryPoint("main"), Command::Render, &in, &out, nullptr, nullptr, &request);
        // The library answers so only if all four of its bands were unwound and the run reported
        // failure; otherwise it answers `None`.
        require(error == HostError::OutOfMemory, "an exception must unwind its band and fail the run");
    }
    require(request.unloads == 1, "unloading must clean up, once");
}

}  // namespace
}  // namespace qv::test

// The handler around the whole body turns any failed `require` into a message and exit code 1;
// reaching the end returns 0.
int main(int argc, char** argv) try {
    using namespace qv::test;
    if (argc > 1) {
        const Pipl plugin = findPlugin(pluginFolder(), argv[1]);
        requireNoLeftovers(plugin.file, [&] { useEverything(plugin); });
    } else {
        const auto thrower = qv::platform::executablePath().replace_filename("thrower.dll");
        requireNoLeftovers(thrower, [&] { throwOnEveryBand(thrower); });
    }
} catch (const std::exception& error) {
    std::puts(error.what());
    return 1;
}
