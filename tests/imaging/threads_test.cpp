#include "imaging/threads.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "platform/thread.h"
#include "tests/support/maps.h"

// A thread outside a run may be stopped by the scheduler at any step of its query, while the run ends. To make that
// certain, this program is linked so that its own calls of the system's `pthread_self`, by which a query learns which
// thread it is on, come here, where one thread can be held until it is let go. ThreadSanitizer does not see the hold,
// so that there it orders nothing: the run's end meets the query's reads as it would without it. And since a freed
// block read goes unseen without a sanitizer, the blocks that a run's caller asks for while `PagedFrees` names it get
// pages of their own there, and a freed one keeps them with no access: reading it ends the program.
namespace {

/// The thread whose next call is held, and whether it is held now. Only the compiler's own atomic operations touch
/// them, which are unwatched where the function that holds is.
pthread_t toHold = 0;
bool holding = false;

std::atomic<pthread_t> pagedThread = 0;

/// Names the calling thread for a scope.
struct PagedFrees {
    PagedFrees() { pagedThread = pthread_self(); }
    PagedFrees(const PagedFrees&) = delete;
    PagedFrees& operator=(const PagedFrees&) = delete;
    ~PagedFrees() { pagedThread = 0; }
};

}  // namespace

// NOLINTBEGIN(bugprone-reserved-identifier)
extern "C" pthread_t __real_pthread_self() noexcept;

extern "C" __attribute__((no_sanitize("thread"))) pthread_t __wrap_pthread_self() noexcept {
    const pthread_t self = __real_pthread_self();
    if (__atomic_load_n(&toHold, __ATOMIC_ACQUIRE) == self) {
        __atomic_store_n(&toHold, 0, __ATOMIC_RELAXED);
        __atomic_store_n(&holding, true, __ATOMIC_RELEASE);
        while (__atomic_load_n(&holding, __ATOMIC_ACQUIRE)) sched_yield();
    }
    return self;
}
// NOLINTEND(bugprone-reserved-identifier)

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {

class PagedBlocks {
public:
    static bool holds(const void* block) {
        const std::byte* const start = pages_.load(std::memory_order_acquire);
        return start && block >= start && block < start + capacity;
    }

    /// Only the thread named takes blocks.
    static void* take(std::size_t size) {
        if (!pages_) {
            void* const start = mmap(nullptr, capacity, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (start == MAP_FAILED) return nullptr;
            pages_.store(static_cast<std::byte*>(start), std::memory_order_release);
        }
        const std::size_t bytes = (header + size + pageBytes - 1) / pageBytes * pageBytes;
        if (used_ + bytes > capacity) return nullptr;
        std::byte* const start = pages_ + used_;
        used_ += bytes;
        if (mprotect(start, bytes, PROT_READ | PROT_WRITE) != 0) return nullptr;
        *reinterpret_cast<std::size_t*>(start) = bytes;
        return start + header;
    }

    /// Its pages are never given out again.
    static void give(void* block) {
        std::byte* const start = static_cast<std::byte*>(block) - header;
        mprotect(start, *reinterpret_cast<std::size_t*>(start), PROT_NONE);
    }

private:
    static constexpr std::size_t capacity = std::size_t(1) << 23, pageBytes = 4096;
    /// Keeps the block as aligned as `operator new` must.
    static constexpr std::size_t header = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    static inline std::atomic<std::byte*> pages_ = nullptr;
    static inline std::size_t used_ = 0;
};

}  // namespace

// The C++ library makes every other form of these. Kept out of line, where the compiler cannot see a block of one
// kind handed to the other's release.
[[gnu::noinline]] void* operator new(std::size_t size) {
    const pthread_t paged = pagedThread.load(std::memory_order_relaxed);
    if (paged && paged == pthread_self()) {
        if (void* block = PagedBlocks::take(size)) return block;
    }
    for (;;) {
        if (void* block = std::malloc(size ? size : 1)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

[[gnu::noinline]] void operator delete(void* block) noexcept {
    if (PagedBlocks::holds(block))
        PagedBlocks::give(block);
    else
        std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
#endif

namespace qv::test {
namespace {

/// What the bands of a run saw, by the index each was told.
struct BandLog {
    explicit BandLog(int bands) : runs(bands), threads(bands), shares(bands) {}

    void enter(Interval rows) {
        const int band = Threads::bandIndex();
        runs[band].fetch_add(1, std::memory_order_relaxed);
        threads[band] = platform::currentThreadId();
        shares[band] = Threads::splitRows(rows);
        if (Threads::bandCount() != int(runs.size())) wrongCount = true;
    }

    bool eachBandOnce() const {
        return std::all_of(runs.begin(), runs.end(), [](const std::atomic<int>& n) { return n == 1; });
    }

    std::vector<std::atomic<int>> runs;
    std::vector<std::uintptr_t> threads;  // each band writes only its own entry
    std::vector<Interval> shares;
    std::atomic<bool> wrongCount = false;
};

TEST(Threads, EveryBandRunsOnceAndTheCallerIsBandZero) {
    // More processors than threads that a run may start share them: those threads take several bands in turn.
    for (const int processors : {1, 3, 4, 1000}) {
        const auto bands = withBands(processors);
        BandLog log(processors);
        const Interval rows{0, 10 * processors};
        ASSERT_TRUE(Threads::run([&] { log.enter(rows); }));

        EXPECT_TRUE(log.eachBandOnce()) << processors;
        EXPECT_FALSE(log.wrongCount) << processors;
        EXPECT_EQ(log.threads[0], platform::currentThreadId()) << processors;
        if (processors <= 4) {
            EXPECT_EQ(std::set(log.threads.begin(), log.threads.end()).size(), std::size_t(processors));
        }
        for (int band = 1; band < processors; ++band) EXPECT_EQ(log.shares[band].first, log.shares[band - 1].end);
        EXPECT_EQ(log.shares.back().end, rows.end) << "the last band takes the remainder";

        EXPECT_EQ(Threads::bandIndex(), 0) << "outside a run";
        EXPECT_EQ(Threads::bandCount(), processors);
    }
    const auto three = withBands(3);
    BandLog log(3);
    ASSERT_TRUE(Threads::run([&] { log.enter({0, 10}); }));
    EXPECT_EQ(log.shares, (std::vector<Interval>{{0, 3}, {3, 6}, {6, 10}}));
}

TEST(Threads, ABandThatThrowsFailsTheRunAndTheOthersStillRun) {
    const auto bands = withBands(5);
    BandLog log(5);
    EXPECT_FALSE(Threads::run([&] {
        log.enter({});
        if (Threads::bandIndex() == 3) throw std::bad_alloc();
    }));
    EXPECT_TRUE(log.eachBandOnce());
    EXPECT_TRUE(Threads::run([] {}));
}

/// Asks for its band over and over from a thread of its own, and can be held in the middle of a question.
class Outsider {
public:
    Outsider()
        : thread_([this] {
              while (running_.load(std::memory_order_relaxed)) {
                  answeredAsBand += Threads::bandIndex() != 0;
                  asked.fetch_add(1, std::memory_order_release);
              }
          }) {
        while (asked == 0) std::this_thread::yield();
    }
    Outsider(const Outsider&) = delete;
    Outsider& operator=(const Outsider&) = delete;
    ~Outsider() {
        running_ = false;
        thread_.join();
    }

    /// Returns once the thread has asked a whole question since the call and is held in its next one, having begun
    /// it; false if it never asks the system who it is, and so cannot be held.
    bool holdNextQuestion() {
        // Relaxed, as the hold is unseen, so that the reads of the question asked meanwhile are ordered before nothing
        // that the run's end frees. The first may have begun before the run.
        const int before = asked.load(std::memory_order_relaxed);
        while (asked.load(std::memory_order_relaxed) < before + 2) std::this_thread::yield();
        __atomic_store_n(&toHold, thread_.native_handle(), __ATOMIC_RELEASE);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!__atomic_load_n(&holding, __ATOMIC_ACQUIRE)) {
            if (std::chrono::steady_clock::now() > deadline && __atomic_exchange_n(&toHold, 0, __ATOMIC_ACQ_REL) != 0)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    /// Lets the thread answer the question it is held in, and returns once it has.
    void letGo() {
        const int before = asked.load(std::memory_order_acquire);
        __atomic_store_n(&holding, false, __ATOMIC_RELEASE);
        while (asked.load(std::memory_order_acquire) == before) std::this_thread::yield();
    }

    std::atomic<int> asked = 0, answeredAsBand = 0;

private:
    std::atomic<bool> running_ = true;
    std::thread thread_;
};

// As the statistics of a small box or a Viewer beside a render ask, while the bands' bookkeeping comes and goes: every
// run ends while the outsider is in the middle of a question it began during the run, and answers it afterwards.
TEST(Threads, AThreadOutsideARunIsNoBandWhileRunsStartAndEnd) {
    const auto bands = withBands(4);
    Outsider outsider;
    int rightRuns = 0, heldRuns = 0;
    constexpr int runs = 500;
    for (int run = 0; run < runs; ++run) {
        BandLog log(4);
        bool held = false, completed = false;
        {
            const PagedFrees paged;
            completed = Threads::run([&] {
                log.enter({});
                if (Threads::bandIndex() == 0) held = outsider.holdNextQuestion();
            });
        }
        if (held) outsider.letGo();
        heldRuns += held;
        rightRuns += completed && log.eachBandOnce();
    }
    EXPECT_EQ(heldRuns, runs) << "a question that cannot be held shows nothing of a run's end";
    EXPECT_EQ(rightRuns, runs);
    EXPECT_EQ(outsider.answeredAsBand, 0) << "of " << outsider.asked;
}

}  // namespace
}  // namespace qv::test
