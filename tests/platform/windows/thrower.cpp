// A library with a plug-in's entry and runtime that does what no effect does on request: it throws on every band.
#include <atomic>
#include <new>

#include "imaging/threads.h"
#include "platform/library.h"

namespace qv {
namespace {

int* unloads = nullptr;

}  // namespace

/// Answers "out of memory" if every band was unwound and the run failed. `extra` is where to count unloads.
HostError dispatchCommand(Command, const HostCall&, void* extra) noexcept {
    unloads = static_cast<int*>(extra);
    Threads::processorCount = 4;
    struct Unwinding {
        std::atomic<int>& bands;
        ~Unwinding() { bands |= 1 << Threads::bandIndex(); }
    };
    std::atomic<int> unwound = 0;
    const bool completed = Threads::run([&] {
        const Unwinding witness{unwound};
        throw std::bad_alloc();
    });
    return !completed && unwound == 0b1111 ? HostError::OutOfMemory : HostError::None;
}

void unloadLibrary() noexcept { ++*unloads; }

}  // namespace qv
