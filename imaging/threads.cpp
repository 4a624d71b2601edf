#include "imaging/threads.h"

#include <algorithm>
#include <vector>

#include "platform/processor.h"
#include "platform/thread.h"

namespace qv {
namespace {

thread_local int currentBand = 0;

}  // namespace

struct Threads::Band {
    void (*work)(void*) = nullptr;
    void* context = nullptr;
    int index = 0;
    bool hasThread = false;
    bool completed = false;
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

int Threads::bandIndex() { return currentBand; }

void Threads::threadMain(void* band) noexcept {
    Band& self = *static_cast<Band*>(band);
    currentBand = self.index;
    try {
        self.work(self.context);
        self.completed = true;
    } catch (...) {
        self.completed = false;
    }
    currentBand = 0;
}

bool Threads::runBands(void (*work)(void*), void* context) {
    if (bandCount() == 1) {
        Band only{work, context};
        threadMain(&only);
        return only.completed;
    }

    const platform::LibraryLock oneRunAtATime;
    std::vector<Band> bands(bandCount());
    for (int i = 0; Band & band : bands) {
        band.work = work;
        band.context = context;
        band.index = i++;
        band.hasThread = band.index > 0 && band.thread.start(threadMain, &band);
    }
    // The caller takes band 0, and any band that the system had no thread for.
    for (Band& band : bands) {
        if (!band.hasThread) threadMain(&band);
    }
    for (Band& band : bands) band.thread.join();
    return std::all_of(bands.begin(), bands.end(), [](const Band& band) { return band.completed; });
}

}  // namespace qv
