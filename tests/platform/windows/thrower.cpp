// A library with a plug-in's entry and runtime that does what no effect does, on request (thrower.h): it throws on
// every band, even when the heap has nothing left, and it rethrows after the runtime's records of exceptions have been
// taken and given back around it.
#include "tests/platform/windows/thrower.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "imaging/threads.h"
#include "platform/library.h"
#include "platform/windows/system.h"

namespace qv {
namespace {

using test::ThrowerRequest;

int* unloads = nullptr;

void* allocateFromProcessHeap(std::size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }
void freeToProcessHeap(void* block) { HeapFree(GetProcessHeap(), 0, block); }
void* allocate(std::size_t size) { return std::malloc(size); }
void release(void* block) { std::free(block); }

/// Holds all of a heap that it can get, in a list threaded through the blocks, until it goes out of scope.
template <auto& Allocate, auto& Free>
class Hoard {
public:
    Hoard() {
        for (std::size_t size = std::size_t{1} << 30; size >= sizeof first_; size /= 2) {
            while (void* block = Allocate(size)) {
                *static_cast<void**>(block) = first_;
                first_ = block;
            }
        }
    }
    Hoard(const Hoard&) = delete;
    Hoard& operator=(const Hoard&) = delete;
    ~Hoard() {
        while (void* block = first_) {
            first_ = *static_cast<void**>(block);
            Free(block);
        }
    }

private:
    void* first_ = nullptr;
};
using HeapHoard = Hoard<allocate, release>;
using ProcessHeapHoard = Hoard<allocateFromProcessHeap, freeToProcessHeap>;

/// "out of memory" if every band was unwound and the run failed.
HostError throwOnEveryBand() {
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

/// Rethrows from inside a catch, once `between` has run there; null if the rethrow brought back the caught exception.
/// What is thrown needs no memory beyond the exception itself, which the runtime has a reserve for.
template <class Between>
const char* rethrowAfter(Between&& between) {
    constexpr int thrown = 42;
    try {
        throw thrown;
    } catch (...) {
        between();
        try {
            throw;
        } catch (const int caught) {
            if (caught == thrown) return nullptr;
        } catch (...) {
        }
        return "the rethrow brought another exception";
    }
}

/// Many threads, each of which has thrown and so holds a record, until they are let go.
class RecordHolders {
public:
    /// More than the pool has records, so that the pool is used up.
    static constexpr int count = 300;

    RecordHolders() {
        for (int i = 0; i < count; ++i) {
            constexpr SIZE_T stack = 256 << 10;  // 300 threads of the usual 2 MB would take much of a 32-bit space
            HANDLE thread = CreateThread(nullptr, stack, hold, this, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
            if (!thread) break;
            threads_.push_back(thread);
        }
        while (holding_ != int(threads_.size())) Sleep(1);
    }
    RecordHolders(const RecordHolders&) = delete;
    RecordHolders& operator=(const RecordHolders&) = delete;
    ~RecordHolders() { letGo(); }

    bool complete() const { return threads_.size() == count; }

    /// Returns once every holder has ended and given its record back.
    void letGo() {
        SetEvent(release_.get());
        for (const HANDLE thread : threads_) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        threads_.clear();
    }

private:
    static DWORD WINAPI hold(void* self) {
        auto& holders = *static_cast<RecordHolders*>(self);
        try {
            throw 0;
        } catch (int) {
        }
        ++holders.holding_;
        WaitForSingleObject(holders.release_.get(), INFINITE);
        return 0;
    }

    platform::Owned<HANDLE, CloseHandle> release_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> holding_ = 0;
    std::vector<HANDLE> threads_;
};

/// The caller's first throw finds the pool used up; other threads give their records back inside its catch.
const char* rethrowAfterPoolFrees() {
    RecordHolders holders;
    if (!holders.complete()) return "could not start the threads that use up the pool";
    return rethrowAfter([&] { holders.letGo(); });
}

/// On a thread that has never thrown, with both heaps full: the system can set none of its slots past the first 64.
DWORD WINAPI rethrowShortOfMemory(void* request) {
    auto& asked = *static_cast<ThrowerRequest*>(request);
    std::optional<HeapHoard> everything(std::in_place);
    std::optional<ProcessHeapHoard> systemHeap(std::in_place);
    if (TlsSetValue(asked.fullSlot, &asked)) {
        systemHeap.reset();
        everything.reset();
        asked.failure = "the system set a TLS slot past the first 64 with the heaps full";
        return 0;
    }
    asked.failure = rethrowAfter([&] {
        systemHeap.reset();
        everything.reset();
    });
    return 0;
}

/// The same, where other threads have taken every record of the pool: the thread is given the runtime's record, and no
/// slot can say so.
DWORD WINAPI rethrowAfterPoolFreesShortOfMemory(void* request) {
    auto& asked = *static_cast<ThrowerRequest*>(request);
    RecordHolders holders;
    if (!holders.complete()) {
        asked.failure = "could not start the threads that use up the pool";
        return 0;
    }
    std::optional<ProcessHeapHoard> systemHeap(std::in_place);
    if (TlsSetValue(asked.fullSlot, &asked)) {
        systemHeap.reset();
        asked.failure = "the system set a TLS slot past the first 64 with its heap full";
        return 0;
    }
    asked.failure = rethrowAfter([&] {
        systemHeap.reset();
        holders.letGo();
    });
    return 0;
}

/// Runs `function` on a thread of its own, which has never thrown, and returns once it has ended.
void runOnNewThread(LPTHREAD_START_ROUTINE function, ThrowerRequest& request) {
    if (const platform::Owned<HANDLE, CloseHandle> thread{CreateThread(nullptr, 0, function, &request, 0, nullptr)}) {
        WaitForSingleObject(thread.get(), INFINITE);
    } else {
        request.failure = "could not start a thread";
    }
}

}  // namespace

/// Answers the request, to which `extra` points; `failure` says what went wrong.
HostError dispatchCommand(Command, const HostCall&, void* extra) noexcept {
    auto& request = *static_cast<ThrowerRequest*>(extra);
    unloads = &request.unloads;
    switch (request.kind) {
        case ThrowerRequest::Kind::ThrowOnEveryBand: return throwOnEveryBand();
        case ThrowerRequest::Kind::RethrowAfterPoolFrees: request.failure = rethrowAfterPoolFrees(); break;
        case ThrowerRequest::Kind::RethrowShortOfMemory: runOnNewThread(rethrowShortOfMemory, request); break;
        case ThrowerRequest::Kind::RethrowAfterPoolFreesShortOfMemory:
            runOnNewThread(rethrowAfterPoolFreesShortOfMemory, request);
            break;
    }
    return HostError::None;
}

void unloadLibrary() noexcept { ++*unloads; }

}  // namespace qv
