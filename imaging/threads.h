// Band threading: one function on every processor at once. No thread is created anywhere else, and none outlives a run.
#pragma once

#include <cstdint>

#include "imaging/rect.h"

namespace qv {

class Threads {
public:
    /// Off, every run is one band on its caller.
    static inline bool enabled = true;
    /// Read from the system on first use.
    static inline int processorCount = -1;

    /// Calls `work(args...)` once for every band, band 0 on the caller, and returns when all are done. Runs take
    /// turns, so a band must not start one. False when a band ended in an exception: it ran out of memory.
    template <class Work, class... Args>
    [[nodiscard]] static bool run(Work&& work, Args&&... args) {
        auto call = [&] { work(args...); };
        return runBands([](void* context) { (*static_cast<decltype(call)*>(context))(); }, &call);
    }

    static void countProcessors();
    static int bandCount();
    /// The calling thread's band; 0 outside a run.
    static int bandIndex();
    /// The calling thread's share of rows, or of anything else that is counted.
    static Interval splitRows(Interval rows) { return rows.share(bandIndex(), bandCount()); }
    /// The same for things so few that the last band must not get the whole remainder.
    static Interval splitEvenly(Interval items) {
        const auto boundary = [&](std::int64_t band) { return items.first + int(items.size() * band / bandCount()); };
        return {boundary(bandIndex()), boundary(bandIndex() + 1)};
    }

private:
    static bool runBands(void (*work)(void*), void* context);
};

}  // namespace qv
