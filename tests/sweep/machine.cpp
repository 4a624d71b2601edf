#include "tests/sweep/machine.h"

#include <dlfcn.h>
#include <link.h>
#include <sched.h>
#include <unwind.h>

#include <cstring>
#include <initializer_list>

#define _Bool bool  // NOLINT(bugprone-reserved-identifier): the C library's header is C only
#include <sys/platform/x86.h>

namespace qv::sweep {

namespace {

const char* libraryOf(void* address) {
    dl_find_object found{};
    return _dl_find_object(address, &found) == 0 ? found.dlfo_link_map->l_name : "";
}

bool isPluginLibrary(const char* library) { return std::strstr(library, "/plugins/Q_"); }
bool isCxxLibrary(const char* library) { return std::strstr(library, "/libstdc++.so"); }
bool isCxxLibraryCode(void* address) { return isCxxLibrary(libraryOf(address)); }

/// The program itself, which has no name here, and what every program of the system runs on.
bool isProgramOrRuntime(const char* library) {
    if (!*library || isCxxLibrary(library)) return true;
    for (const char* runtime : {"/libc.so", "/ld-linux", "/libm.so", "/libgcc_s.so", "linux-vdso"}) {
        if (std::strstr(library, runtime)) return true;
    }
    return false;
}

}  // namespace

bool isPluginCode(void* address) { return isPluginLibrary(libraryOf(address)); }

bool isLibraryForPlugins(void* caller) {
    const char* const library = libraryOf(caller);
    return !isProgramOrRuntime(library) && !isPluginLibrary(library);
}

bool isOnPluginsBehalf(void* caller) {
    // Every allocation of the program asks, so the library is looked up once.
    const char* const library = libraryOf(caller);
    if (!isCxxLibrary(library)) return isPluginLibrary(library);
    // Rare enough to afford a walk up the stack: past this program's frames, then the C++ library's, to its caller.
    struct Walk {
        bool inCxxLibrary = false;
        bool forPlugin = false;
    } walk;
    _Unwind_Backtrace(
        [](_Unwind_Context* context, void* state) {
            auto& [inCxxLibrary, forPlugin] = *static_cast<Walk*>(state);
            // NOLINTNEXTLINE(performance-no-int-to-ptr): a return address, as the unwinder gives it
            void* const address = reinterpret_cast<void*>(_Unwind_GetIP(context));
            if (isCxxLibraryCode(address)) {
                inCxxLibrary = true;
                return _URC_NO_REASON;
            }
            if (!inCxxLibrary) return _URC_NO_REASON;
            forPlugin = isPluginCode(address);
            return _URC_END_OF_STACK;
        },
        &walk);
    return walk.forPlugin;
}

}  // namespace qv::sweep

using qv::sweep::isPluginCode;
using qv::sweep::machine;

#pragma GCC visibility push(default)

extern "C" int sched_getaffinity(pid_t process, std::size_t size, cpu_set_t* mask) noexcept {
    static const auto real = reinterpret_cast<decltype(&sched_getaffinity)>(dlsym(RTLD_NEXT, __func__));
    if (!isPluginCode(__builtin_return_address(0))) return real(process, size, mask);
    CPU_ZERO_S(size, mask);
    for (int i = 0; i < machine.processors; ++i) CPU_SET_S(i, size, mask);
    return 0;
}

// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const cpuid_feature* __x86_get_cpu_feature_leaf(unsigned leaf) {
    static const auto real = reinterpret_cast<decltype(&__x86_get_cpu_feature_leaf)>(dlsym(RTLD_NEXT, __func__));
    static const cpuid_feature nothing{};
    return machine.hideAvx2 ? &nothing : real(leaf);
}

#pragma GCC visibility pop
