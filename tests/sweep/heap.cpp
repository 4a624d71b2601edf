/*
 * Decides for each request, from the return address of the call, whether it is made for a plug-in,
 * and applies the policy to those alone. Refusal, size limit, fill and tracking are handled in
 * tryAllocate, before the caller gets the block. Blocks come from posix_memalign and go back to
 * std::free whoever asked, so program and plug-ins may delete each other's. Tracked addresses sit
 * in a set behind a mutex, whose size is mirrored in an atomic that is read without the lock.
 */
#include "tests/sweep/heap.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

#include "tests/sweep/machine.h"

namespace qv::sweep {
namespace {

std::mutex trackingMutex;
std::atomic<std::size_t> liveCount = 0;
thread_local bool tracking = false;  // the list's own nodes come through here too

// The flag goes up before the lock is taken: erasing a node calls operator delete, which can come
// back here on the same thread and would otherwise lock a mutex that the thread already holds.
void setLive(void* block, bool isLive) {
    if (tracking) return;
    tracking = true;
    const std::lock_guard lock(trackingMutex);
    static auto& live = *new std::unordered_set<std::uintptr_t>;  // outlives every other static object
    if (isLive)
        live.insert(std::uintptr_t(block));
    else
        live.erase(std::uintptr_t(block));
    liveCount.store(live.size(), std::memory_order_relaxed);
    tracking = false;
}

void* tryAllocate(void* caller, std::size_t size, std::align_val_t alignment = std::align_val_t{16}) {
    const HeapPolicy* policy = isOnPluginsBehalf(caller) ? &heapPolicy() : nullptr;
    // An oversized request fails without asking `refuse`, so a callback that counts its calls does
    // not see it.
    if (policy && (size > policy->largestBlock || (policy->refuse && policy->refuse()))) return nullptr;
    void* block = nullptr;
    // posix_memalign takes no alignment below the size of a pointer, so 4 becomes 8 on a 64-bit
    // system. Size 0 becomes 1, since operator new may not return null for it.
    if (posix_memalign(&block, std::max(std::size_t(alignment), sizeof block), size + !size) != 0) return nullptr;
    if (policy && policy->fill) std::memset(block, *policy->fill, size);
    if (policy && policy->track) setLive(block, true);
    return block;
}

void* orThrow(void* block) { return block ? block : throw std::bad_alloc(); }

void release(void* block) {
    // The address leaves the list before the memory is freed. In the other order, another thread
    // could be given the same address and have its new entry erased.
    if (liveHeapBlocks() > 0) setLive(block, false);
    std::free(block);
}

}  // namespace

HeapPolicy& heapPolicy() {
    static HeapPolicy policy;
    return policy;
}

std::size_t liveHeapBlocks() { return liveCount.load(std::memory_order_relaxed); }

}  // namespace qv::sweep

using qv::sweep::heapPolicy;
using qv::sweep::isOnPluginsBehalf;
using qv::sweep::orThrow;
using qv::sweep::release;
using qv::sweep::tryAllocate;
using std::align_val_t;
using std::nothrow_t;
using std::size_t;

// Every form is replaced: a sanitizer's runtime would otherwise supply the others, and not by way of these.
#define CALLER __builtin_return_address(0)
// CALLER is expanded in each operator itself; further in, it could give an address of this program
// instead of the code that asked.
#define REPLACE_ALLOCATION(NEW, DELETE)                                                                \
    void* operator NEW(size_t size) { return orThrow(tryAllocate(CALLER, size)); }                     \
    void* operator NEW(size_t size, align_val_t to) { return orThrow(tryAllocate(CALLER, size, to)); } \
    void* operator NEW(size_t size, const nothrow_t&) noexcept { return tryAllocate(CALLER, size); }   \
    void* operator NEW(size_t size, align_val_t to, const nothrow_t&) noexcept {                       \
        return tryAllocate(CALLER, size, to);                                                          \
    }                                                                                                  \
    void operator DELETE(void* block) noexcept { release(block); }                                     \
    void operator DELETE(void* block, size_t) noexcept { release(block); }                             \
    void operator DELETE(void* block, align_val_t) noexcept { release(block); }                        \
    void operator DELETE(void* block, size_t, align_val_t) noexcept { release(block); }                \
    void operator DELETE(void* block, const nothrow_t&) noexcept { release(block); }                   \
    void operator DELETE(void* block, align_val_t, const nothrow_t&) noexcept { release(block); }

REPLACE_ALLOCATION(new, delete)
REPLACE_ALLOCATION(new[], delete[])

namespace {

/// For what the C library allocates when a plug-in calls it: a shortage refuses that as well.
bool refusesForPlugin(void* caller) {
    const auto& refuse = heapPolicy().refuse;
    return refuse && isOnPluginsBehalf(caller) && refuse();
}

}  // namespace

#pragma GCC visibility push(default)

// The state of the file.
extern "C" std::FILE* fopen(const char* path, const char* mode) {
    // RTLD_NEXT looks past this definition to the next one in the search order, so the call does
    // not end up here again.
    static const auto real = reinterpret_cast<decltype(&fopen)>(dlsym(RTLD_NEXT, __func__));
    if (!refusesForPlugin(CALLER)) return real(path, mode);
    errno = ENOMEM;
    return nullptr;
}

// The thread's stack.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
    static const auto real = reinterpret_cast<decltype(&pthread_create)>(dlsym(RTLD_NEXT, __func__));
    // Failure is reported by the return value here, not through errno as in fopen.
    return refusesForPlugin(CALLER) ? EAGAIN : real(thread, attributes, start, argument);
}

#pragma GCC visibility pop
