#include "platform/processor.h"

#include <sched.h>

#include <algorithm>
#include <array>

#define _Bool bool  // NOLINT(bugprone-reserved-identifier): the C library's header is C only
#include <sys/platform/x86.h>

namespace qv::platform {

int processorCount() {
    std::array<cpu_set_t, 8> mask{};  // the kernel's limit: 8192 processors
    if (sched_getaffinity(0, sizeof mask, mask.data()) != 0) return 1;
    return std::max(1, CPU_COUNT_S(sizeof mask, mask.data()));
}

// Asking the C library rather than the processor honours GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2.
bool hasAvx2() { return CPU_FEATURE_ACTIVE(AVX2); }

}  // namespace qv::platform
