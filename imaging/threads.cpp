#include "imaging/threads.h"

#include <memory>
#include <new>
#include <span>

#include "platform/processor.h"
#include "platform/thread.h"

namespace qv {

// A band is told its index by the thread that starts it, and each thread enters its own id beside the band it is
// running. A query then finds the caller's id among the bands of the run. Thread-local storage would answer in one
// step, but a loaded library's is made on a thread's first use, and a system with no memory for it ends the process.
struct Threads::Band {
    void (*work)(void*) = nullptr;
    void* context = nullptr;
    int index = 0;
    bool hasThread = false;
    bool completed = false;
    /// The thread that is running the band now, 0 when none is. Only that thread writes it.
    std::atomic<std::uintptr_t> runner = 0;
    platform::Thread thread;
};

void Threads::countProcessors() {
    if (processorCount < 1) processorCount = platform::processorCount();
}

int Threads::bandCount() {
    if (!enabled) return 1;
    countProcessors();
    return processorCount;
}

int Threads::bandIndex() {
    const Bands* bands = running_.load(std::memory_order_acquire);
    if (!bands) return 0;
    const std::uintptr_t self = platform::currentThreadId();
    for (const Band& band : std::span(bands->first, bands->count)) {
        if (band.runner.load(std::memory_order_relaxed) == self) return band.index;
    }
    return 0;
}

void Threads::threadMain(void* band) noexcept {
    Band& self = *static_cast<Band*>(band);
    self.runner.store(platform::currentThreadId(), std::memory_order_relaxed);
    try {
        self.work(self.context);
        self.completed = true;
    } catch (...) {
        self.completed = false;
    }
    self.runner.store(0, std::memory_order_relaxed);
}

bool Threads::runBands(void (*work)(void*), void* context) {
    const int count = bandCount();
    if (count == 1) {
        Band only{work, context};
        threadMain(&only);
        return only.completed;
    }

    const platform::LibraryLock oneRunAtATime;
    const std::unique_ptr<Band[]> bands(new (std::nothrow) Band[count]);
    if (!bands) return runBandsOnCaller(work, context, count);
    for (int i = 0; i < count; ++i) {
        bands[i].work = work;
        bands[i].context = context;
        bands[i].index = i;
    }
    return runBands({bands.get(), count});
}

bool Threads::runBands(Bands bands) {
    const std::span all(bands.first, bands.count);
    running_.store(&bands, std::memory_order_release);
    for (Band& band : all.subspan(1)) band.hasThread = band.thread.start(threadMain, &band);
    // The caller takes band 0, and any band that the system had no thread for.
    for (Band& band : all) {
        if (!band.hasThread) threadMain(&band);
    }
    bool completed = true;
    for (Band& band : all) {
        band.thread.join();
        completed &= band.completed;
    }
    running_.store(nullptr, std::memory_order_release);
    return completed;
}

/// Without memory to keep the bands apart, the caller runs them one after another.
bool Threads::runBandsOnCaller(void (*work)(void*), void* context, int count) {
    bool completed = true;
    for (int i = 0; i < count; ++i) {
        Band band{work, context, i};
        completed &= runBands({&band, 1});  // band i with no thread to start
    }
    return completed;
}

}  // namespace qv
