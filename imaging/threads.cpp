#include "imaging/threads.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "platform/processor.h"
#include "platform/thread.h"

namespace qv {
namespace {

// A thread finds its band by its own id, among the seats of the runs in progress. Thread-local storage would answer in
// one step, but a loaded library's is made on a thread's first use, and a system with no memory for it ends the
// process. The seats are never freed, so a thread that is no band may look through them at any time, even while runs
// start and end; and a thread enters and clears only its own id, so whatever it finds under that id is its own, however
// many runs are in progress. A run needs no memory of its own.

/// One thread of a run, and the bands it takes: `firstBand`, and every `step`th after it.
struct Seat {
    /// By a run, from its start to its end.
    std::atomic<bool> taken = false;
    /// The thread that sits here now, or 0. Only that thread writes it, and `band`.
    std::atomic<std::uintptr_t> thread = 0;
    std::atomic<int> band = 0;

    // Set by `plan` before the thread starts.
    void (*work)(void*) = nullptr;
    void* context = nullptr;
    int firstBand = 0;
    int step = 0;
    int bandCount = 0;
    bool hasThread = false;
    /// Written by the thread that runs the bands, read after it is joined.
    bool completed = false;
    platform::Thread worker;

    void plan(void (*bandWork)(void*), void* bandContext, int first, int every, int count) {
        work = bandWork;
        context = bandContext;
        firstBand = first;
        step = every;
        bandCount = count;
        hasThread = false;
        completed = true;
    }
};

/// More processors than this share the threads of a run, each of which then takes several bands in turn.
constexpr int seatCount = 256;

class Seats {
public:
    /// Takes up to `wanted` seats and at least one, first the lowest free. Without a free seat, which only runs that
    /// do not take turns can use up, it waits for one of them to end.
    std::span<Seat*> take(std::span<Seat*> wanted) {
        std::size_t taken = 0;
        for (;; platform::yieldProcessor()) {
            for (Seat& seat : seats_) {
                if (taken == wanted.size()) break;
                if (!seat.taken.load(std::memory_order_relaxed) &&
                    !seat.taken.exchange(true, std::memory_order_acquire))
                    wanted[taken++] = &seat;
            }
            if (taken > 0) return wanted.first(taken);
        }
    }

    static void give(std::span<Seat*> seats) {
        for (Seat* seat : seats) seat->taken.store(false, std::memory_order_release);
    }

    /// Seats the calling thread for its bands.
    void enter(Seat& seat) {
        seat.thread.store(platform::currentThreadId(), std::memory_order_relaxed);
        const int end = int(&seat - seats_.data()) + 1;
        int searched = searched_.load(std::memory_order_relaxed);
        while (searched < end && !searched_.compare_exchange_weak(searched, end, std::memory_order_release)) {
        }
    }

    static void leave(Seat& seat) { seat.thread.store(0, std::memory_order_relaxed); }

    int bandOf(std::uintptr_t thread) const {
        const int searched = searched_.load(std::memory_order_acquire);
        for (const Seat& seat : std::span(seats_).first(searched)) {
            if (seat.thread.load(std::memory_order_relaxed) == thread) return seat.band.load(std::memory_order_relaxed);
        }
        return 0;
    }

private:
    std::array<Seat, seatCount> seats_;
    /// Seats beyond these have never been entered.
    std::atomic<int> searched_ = 0;
};

constinit Seats seats;

/// Runs the bands of `plan` on the calling thread, which sits in `seat`.
void runBandsOf(Seat& plan, Seat& seat) noexcept {
    seats.enter(seat);
    for (int band = plan.firstBand; band < plan.bandCount; band += plan.step) {
        seat.band.store(band, std::memory_order_relaxed);
        try {
            plan.work(plan.context);
        } catch (...) {
            plan.completed = false;
        }
    }
    Seats::leave(seat);
}

void threadMain(void* seat) noexcept { runBandsOf(*static_cast<Seat*>(seat), *static_cast<Seat*>(seat)); }

}  // namespace

void Threads::countProcessors() {
    if (processorCount < 1) processorCount = platform::processorCount();
}

int Threads::bandCount() {
    if (!enabled) return 1;
    countProcessors();
    return processorCount;
}

int Threads::bandIndex() { return seats.bandOf(platform::currentThreadId()); }

bool Threads::runBands(void (*work)(void*), void* context) {
    const int count = bandCount();
    if (count == 1) {
        try {
            work(context);
            return true;
        } catch (...) {
            return false;
        }
    }

    // Runs that cannot take turns, where the system has no lock to give, still keep their bands apart.
    const platform::LibraryLock oneRunAtATime;
    std::array<Seat*, seatCount> wanted;
    const std::span<Seat*> taken = seats.take(std::span(wanted).first(std::min(count, seatCount)));
    const int step = int(taken.size());
    for (int i = 0; Seat * seat : taken) seat->plan(work, context, i++, step, count);
    for (Seat* seat : taken.subspan(1)) seat->hasThread = seat->worker.start(threadMain, seat);
    // The caller takes band 0, and the bands of any seat that the system had no thread for.
    Seat& caller = *taken.front();
    for (Seat* seat : taken) {
        if (!seat->hasThread) runBandsOf(*seat, caller);
    }
    bool completed = true;
    for (Seat* seat : taken) {
        seat->worker.join();
        completed &= seat->completed;
    }
    Seats::give(taken);
    return completed;
}

}  // namespace qv
