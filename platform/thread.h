// The operating system's threads, as far as band rendering needs them. Nothing here throws or uses the heap.
#pragma once

#include <cstdint>

namespace qv::platform {

/// Names the calling thread among those alive; read from the system, with no storage of its own.
std::uintptr_t currentThreadId() noexcept;

/// Lets the system run another thread, as one does that waits for others.
void yieldProcessor() noexcept;

/// A thread that is joined when it goes out of scope.
class Thread {
public:
    using Function = void (*)(void* argument) noexcept;

    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() { join(); }

    /// False when the system has no thread to give.
    [[nodiscard]] bool start(Function function, void* argument);
    void join();

private:
    Function function_ = nullptr;
    void* argument_ = nullptr;
    std::uintptr_t handle_ = 0;
};

/// Holds the library's one mutex for a scope.
class LibraryLock {
public:
    LibraryLock();
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
    ~LibraryLock();
};

}  // namespace qv::platform
