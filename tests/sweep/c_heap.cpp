// The C library's heap as a plug-in sees it, in a program that no sanitizer builds: what a plug-in asks of it, or the
// C++ library asks for it, is refused as its `operator new` is, and what a library loaded for it asks is refused by a
// policy of its own.
#include <cerrno>
#include <cstddef>

#include "tests/sweep/heap.h"
#include "tests/sweep/machine.h"

// NOLINTBEGIN(bugprone-reserved-identifier, readability-inconsistent-declaration-parameter-name)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier, readability-inconsistent-declaration-parameter-name)

namespace {

using qv::sweep::heapPolicy;

bool refused(void* caller, std::size_t size) {
    // Finding the caller's library, or walking its stack, may come back here.
    thread_local bool asking = false;
    if (asking) return false;
    asking = true;
    const qv::sweep::HeapPolicy& policy = heapPolicy();
    bool refuse = false;
    if (policy.refuseForLibrary && qv::sweep::isLibraryForPlugins(caller))
        refuse = policy.refuseForLibrary(size);
    else if (policy.refuse && qv::sweep::isOnPluginsBehalf(caller))
        refuse = policy.refuse();
    asking = false;
    if (refuse) errno = ENOMEM;
    return refuse;
}

}  // namespace

#define CALLER __builtin_return_address(0)

// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {
[[gnu::visibility("default")]] void* malloc(std::size_t size) {
    return refused(CALLER, size) ? nullptr : __libc_malloc(size);
}
[[gnu::visibility("default")]] void* calloc(std::size_t count, std::size_t size) {
    // A product that overflows is refused by the C library itself.
    return refused(CALLER, count * size) ? nullptr : __libc_calloc(count, size);
}
[[gnu::visibility("default")]] void* realloc(void* block, std::size_t size) {
    return size && refused(CALLER, size) ? nullptr : __libc_realloc(block, size);
}
[[gnu::visibility("default")]] void* memalign(std::size_t alignment, std::size_t size) {
    return refused(CALLER, size) ? nullptr : __libc_memalign(alignment, size);
}
[[gnu::visibility("default")]] void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return refused(CALLER, size) ? nullptr : __libc_memalign(alignment, size);
}
[[gnu::visibility("default")]] int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    if (refused(CALLER, size)) return ENOMEM;
    *block = __libc_memalign(alignment, size);
    return *block ? 0 : ENOMEM;
}
}
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
