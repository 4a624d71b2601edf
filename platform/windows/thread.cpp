/*
 * Implements threads, their ids, yielding and a lock that is shared by the whole library, on top
 * of the Windows calls. A `Thread` passes its own address to the new thread, so it must stay in
 * place from `start` until `join` returns.
 */
#include "platform/thread.h"

#include <utility>

#include "platform/windows/system.h"

namespace qv::platform {
namespace {

/// Made on first use and closed as the library is unloaded. Without it, runs merely do not take turns.
HANDLE libraryMutex() {
    static const Owned<HANDLE, CloseHandle> mutex(CreateMutexA(nullptr, FALSE, nullptr));
    return mutex.get();
}

}  // namespace

std::uintptr_t currentThreadId() noexcept { return GetCurrentThreadId(); }

void yieldProcessor() noexcept { SwitchToThread(); }

bool Thread::start(Function function, void* argument) {
    struct Entry {
        static DWORD WINAPI run(void* self) {
            const auto& thread = *static_cast<const Thread*>(self);
            thread.function_(thread.argument_);
            return 0;
        }
    };
    // Both are stored before `CreateThread`, as the new thread may read them before that call
    // returns.
    function_ = function;
    argument_ = argument;
    handle_ = reinterpret_cast<std::uintptr_t>(CreateThread(nullptr, 0, Entry::run, this, 0, nullptr));
    return handle_ != 0;
}

void Thread::join() {
    // Taking the handle out leaves 0 behind, so a second join does nothing. `Owned` closes the
    // handle after the wait.
    if (const Owned<HANDLE, CloseHandle> thread{reinterpret_cast<HANDLE>(std::exchange(handle_, 0))})
        WaitForSingleObject(thread.get(), INFINITE);
}

LibraryLock::LibraryLock() { WaitForSingleObject(libraryMutex(), INFINITE); }

LibraryLock::~LibraryLock() { ReleaseMutex(libraryMutex()); }

}  // namespace qv::platform
