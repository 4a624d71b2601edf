#include "platform/processor.h"

#include <algorithm>

#include "platform/windows/system.h"

namespace qv::platform {

int processorCount() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    return std::max(1, int(system.dwNumberOfProcessors));
}

bool hasAvx2() {
    __builtin_cpu_init();  // static initialisers ask, possibly before the runtime's own has run
    return __builtin_cpu_supports("avx2");
}

}  // namespace qv::platform
