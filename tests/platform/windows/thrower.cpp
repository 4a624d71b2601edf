// A library with a plug-in's entry and runtime that does what no effect does on request: it throws on every band, and
// on 32 bits one band throws when the heap has nothing left, as a band does that is short of memory.
#include <atomic>
#include <cstdlib>
#include <new>

#include "imaging/threads.h"
#include "platform/library.h"

namespace qv {
namespace {

int* unloads = nullptr;

/// Holds all of the heap that it can get, in a list threaded through the blocks, until it goes out of scope.
class HeapHoard {
public:
    HeapHoard() {
        for (std::size_t size = std::size_t{1} << 30; size >= sizeof first_; size /= 2) {
            while (void* block = std::malloc(size)) {
                *static_cast<void**>(block) = first_;
                first_ = block;
            }
        }
    }
    HeapHoard(const HeapHoard&) = delete;
    HeapHoard& operator=(const HeapHoard&) = delete;
    ~HeapHoard() {
        while (void* block = first_) {
            first_ = *static_cast<void**>(block);
            std::free(block);
        }
    }

private:
    void* first_ = nullptr;
};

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
        // A 64-bit heap has more room than there is memory to fill it with.
        if (sizeof(void*) == 4 && Threads::bandIndex() == 1) {
            const HeapHoard everything;
            throw std::bad_alloc();
        }
        throw std::bad_alloc();
    });
    return !completed && unwound == 0b1111 ? HostError::OutOfMemory : HostError::None;
}

void unloadLibrary() noexcept { ++*unloads; }

}  // namespace qv
