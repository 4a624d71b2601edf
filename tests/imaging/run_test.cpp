/*
 * Checks in what order a run calls its hooks and which rows its bands cover. The journal writes
 * one letter per hook, so a single string comparison covers order, band count and early ending.
 * The later tests clip and split a region directly, then count the visits to each row.
 */
#include <mutex>

#include "imaging/copy.h"
#include "tests/support/maps.h"

namespace qv::test {
namespace {

/// Notes each hook as a letter.
class Journal : public Operation<IntMap> {
public:
    std::string calls;
    bool bandsThrow = false;

private:
    void start(const IntMap&, IntMap&) override { calls += 's'; }
    void beginStage(const IntMap&, IntMap&) override { calls += char('0' + stageIndex()); }
    void processBand(const IntMap&, IntMap&) override {
        // Bands of one stage may run at once and append to the same string. The letter goes in
        // before the throw, so a failing band still counts.
        const std::lock_guard lock(mutex_);
        calls += 'b';
        if (bandsThrow) throw std::bad_alloc();
    }
    void finish(const IntMap&, IntMap&) override { calls += 'f'; }

    std::mutex mutex_;
};

std::string journalOf(
    AbortRecord* abort, const std::function<void(Journal&)>& prepare = [](Journal&) {}) {
    const auto bands = withBands(3);
    IntMap map(4, 4);
    Journal journal;
    journal.abort = abort;
    journal.setStageCount(2);
    prepare(journal);
    journal.run(map, map);
    return journal.calls;
}

TEST(Run, CallsItsHooksInOrderAndAlwaysFinishes) {
    EXPECT_EQ(journalOf(nullptr), "s0bbb1bbbf");
    EXPECT_EQ(journalOf(nullptr, [](Journal& run) { run.singleThread = true; }), "s0b1bf");

    int polls = 0;
    // The first poll lets stage 0 run and the second ends the run before stage 1. The record stays
    // stopped: the next run has no stage and polls no more.
    AbortRecord second([](void* count, StopCode*) { return ++*static_cast<int*>(count) == 2; }, &polls);
    EXPECT_EQ(journalOf(&second), "s0bbbf");
    EXPECT_EQ(journalOf(&second), "sf");
    EXPECT_EQ(std::pair(second.code(), polls), std::pair(StopCode::Interrupted, 2));
}

TEST(Run, AFullHeapInABandIsOutOfMemory) {
    const auto starve = [](Journal& run) { run.bandsThrow = true; };
    AbortRecord abort;
    EXPECT_EQ(journalOf(&abort, starve), "s0bbbf");
    EXPECT_EQ(abort.code(), StopCode::OutOfMemory);
    // With no record to hold the failure, the exception reaches the caller instead.
    EXPECT_THROW(journalOf(nullptr, starve), std::bad_alloc);
}

TEST(Run, AGeneratorWithoutAMapSaysSo) {
    testing::internal::CaptureStderr();
    FillGenerator<IntMap>(1).process(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Map passed into Generator::process is NULL\n");
}

TEST(Region, IsFittedToTheDestination) {
    Map map(100, 50);
    ProcessState state;
    // These corners are inclusive while a region's ends are exclusive, so rows 10 to 19 become
    // {10, 20}. Three bands share those ten rows as 3, 3 and 4.
    state.setRegion(-5, 10, 119, 19);
    state.clipRegion(map);
    EXPECT_EQ(state.region(), (Rect{{0, 100}, {10, 20}}));
    EXPECT_EQ(state.band(1, 3), (Interval{13, 16}));
    EXPECT_EQ(state.band(2, 3), (Interval{16, 20}));

    state.setRegion(-3, 10, 49, 19);
    state.requestRefresh();
    state.refreshRegion();
    EXPECT_EQ(state.getRegion(), std::tuple(0, 10, 99, 19));

    state.setGrownRegion(2, 10, 49, 19, 5, 3);
    state.refreshRegion();
    EXPECT_EQ(state.region(), (Rect{{0, 100}, {7, 24}}));

    map.place(10, 0);
    ProcessState whole;
    whole.clipRegion(map);
    EXPECT_EQ(whole.region(), (Rect{{10, 110}, {0, 50}}));
}

TEST(Bands, VisitEachRowOfTheRegionOrFieldOnce) {
    class CountVisits : public Generator<IntMap> {
        void processBand(IntMap& map) override {
            forEachRow([&](int y) { ++*map.pixelAt(0, y); });
        }
    };
    // Indexed by field mode. Row 0 stays 0 because the region starts at row 1, and parity is that
    // of the map's row, not of the distance from the region's start.
    const std::vector<int> expected[] = {{0, 1, 1, 1, 1, 1, 1}, {0, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 0, 1, 0}};
    for (const int count : {1, 2, 5, 101}) {
        const auto bands = withBands(count);
        for (const FieldMode field : {FieldMode::WholeFrame, FieldMode::EvenRows, FieldMode::OddRows}) {
            IntMap visits = mapOf(1, 7, [](int, int) { return 0; });
            CountVisits run;
            run.fieldMode = field;
            run.setRegion(0, 1, 0, 99);
            run.process(&visits);
            EXPECT_EQ(valuesOf(visits), expected[int(field)]) << count << " bands";
        }
    }
}

}  // namespace
}  // namespace qv::test
