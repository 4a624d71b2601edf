#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>

#include <cstddef>

namespace qv::platform {
namespace {

/// As on Windows. The C library keeps 40 MB of stacks for reuse; of its usual 8 MB, every stage would map some anew.
constexpr std::size_t stackBytes = 1 << 20;

pthread_mutex_t libraryMutex = PTHREAD_MUTEX_INITIALIZER;

}  // namespace

std::uintptr_t currentThreadId() noexcept { return static_cast<std::uintptr_t>(pthread_self()); }

void yieldProcessor() noexcept { sched_yield(); }

bool Thread::start(Function function, void* argument) {
    function_ = function;
    argument_ = argument;
    const auto enter = [](void* self) -> void* {
        const auto& thread = *static_cast<const Thread*>(self);
        thread.function_(thread.argument_);
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    pthread_t handle{};
    const bool started = pthread_create(&handle, &attributes, enter, this) == 0;
    pthread_attr_destroy(&attributes);
    if (started) handle_ = handle;
    return started;
}

void Thread::join() {
    if (handle_) pthread_join(handle_, nullptr);
    handle_ = 0;
}

LibraryLock::LibraryLock() { pthread_mutex_lock(&libraryMutex); }

LibraryLock::~LibraryLock() { pthread_mutex_unlock(&libraryMutex); }

}  // namespace qv::platform
