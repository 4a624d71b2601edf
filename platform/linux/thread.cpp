#include "platform/thread.h"

#include <pthread.h>

namespace qv::platform {
namespace {

pthread_mutex_t libraryMutex = PTHREAD_MUTEX_INITIALIZER;

}  // namespace

bool Thread::start(Function function, void* argument) {
    function_ = function;
    argument_ = argument;
    const auto enter = [](void* self) -> void* {
        const auto& thread = *static_cast<const Thread*>(self);
        thread.function_(thread.argument_);
        return nullptr;
    };
    pthread_t handle{};
    if (pthread_create(&handle, nullptr, enter, this) != 0) return false;
    handle_ = handle;
    return true;
}

void Thread::join() {
    if (handle_) pthread_join(handle_, nullptr);
    handle_ = 0;
}

LibraryLock::LibraryLock() { pthread_mutex_lock(&libraryMutex); }

LibraryLock::~LibraryLock() { pthread_mutex_unlock(&libraryMutex); }

}  // namespace qv::platform
