#include "imaging/threads.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "platform/thread.h"
#include "tests/support/maps.h"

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

// As the statistics of a small box or a Viewer beside a render ask, while the bands' bookkeeping comes and goes.
TEST(Threads, AThreadOutsideARunIsNoBandWhileRunsStartAndEnd) {
    const auto bands = withBands(4);
    std::atomic<bool> running = true;
    std::atomic<int> asked = 0, answeredAsBand = 0;
    std::thread outsider([&] {
        while (running.load(std::memory_order_relaxed)) {
            answeredAsBand += Threads::bandIndex() != 0;
            asked.fetch_add(1, std::memory_order_relaxed);
        }
    });
    while (asked == 0) std::this_thread::yield();

    int rightRuns = 0;
    constexpr int runs = 500;
    for (int run = 0; run < runs; ++run) {
        BandLog log(4);
        rightRuns += Threads::run([&] { log.enter({}); }) && log.eachBandOnce();
    }
    running = false;
    outsider.join();
    EXPECT_EQ(rightRuns, runs);
    EXPECT_EQ(answeredAsBand, 0) << "of " << asked;
}

}  // namespace
}  // namespace qv::test
