// The state of one run over an image, and the one band loop that every run's workers are written with.
#pragma once

#include <new>
#include <tuple>

#include "imaging/abort_record.h"
#include "imaging/object.h"
#include "imaging/pixel_map.h"
#include "imaging/row_reader.h"
#include "imaging/simd.h"
#include "imaging/threads.h"

namespace qv {

enum class FieldMode { WholeFrame, EvenRows, OddRows };

/// `row[i] = f(sources[i]...)`, vectorised where `f` allows. `row` may be a source too.
template <class T, class F, class... Sources>
void transformRow(std::span<T> row, const F& f, const Sources*... sources) {
    simd::dispatch([&] {
        // Local copies: the compiler cannot tell that storing a pixel leaves the originals alone.
        [](T* out, std::size_t count, F pixel, const Sources*... in) {
            QV_INDEPENDENT_ITERATIONS
            for (std::size_t i = 0; i < count; ++i) out[i] = pixel(in[i]...);
        }(row.data(), row.size(), f, sources...);
    });
}

class ProcessState : public Object {
public:
    /// Null: the run is never polled and cannot be stopped.
    AbortRecord* abort = nullptr;
    bool singleThread = false;
    FieldMode fieldMode = FieldMode::WholeFrame;

    // ---- Region: the destination's pixels that the run computes. Unless one is set, all of them.

    void setRegion(const Rect& region) {
        region_ = region;
        explicitRegion_ = clampPending_ = true;
    }
    /// Here and in the next two, both ends are included.
    void setRegion(int x0, int y0, int x1, int y1) { setRegion({{x0, x1 + 1}, {y0, y1 + 1}}); }
    /// Stores the corners without making the region explicit.
    void storeRegion(int x0, int y0, int x1, int y1) {
        region_ = {{x0, x1 + 1}, {y0, y1 + 1}};
        clampPending_ = true;
    }
    /// With margins and one more pixel at the far ends. An axis that then leaves the destination becomes all of it.
    void setGrownRegion(int x0, int y0, int x1, int y1, int marginX, int marginY) {
        setRegion(x0 - marginX, y0 - marginY, x1 + marginX + 1, y1 + marginY + 1);
        requestRefresh();
    }
    std::tuple<int, int, int, int> getRegion() const {
        return {region_.x.first, region_.y.first, region_.x.end - 1, region_.y.end - 1};
    }
    void copyRegion(const ProcessState& other) { setRegion(other.region()); }

    Rect region() const { return explicitRegion_ ? region_ : extent_; }
    bool hasExplicitRegion() const { return explicitRegion_; }

    /// Makes `map` the destination and pulls each corner of the region into it.
    void clipRegion(const Map& map);
    /// Asks that an axis of the region which leaves the destination become all of that axis.
    void requestRefresh() { refreshPending_ = true; }
    /// The pending steps, which `runBands` takes before any band looks at the region.
    void refreshRegion();
    void clampRegion();

    // ---- Destination, stages and scale

    int width() const { return extent_.x.size(); }
    int height() const { return extent_.y.size(); }

    void setStageCount(int count) { stageCount_ = count; }
    int stageCount() const { return stageCount_; }
    int stageIndex() const { return stageIndex_; }

    /// Filters divide their horizontal sizes by `scaleX`, so that sizes are measured in vertical pixels.
    void setPixelAspect(float aspect) { scaleX_ = aspect >= 0.001f ? aspect : 0.001f; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return 1 / scaleX_; }

    // ---- Stopping

    /// Reports progress and tells whether the run must stop. Long work outside `forEachRow` calls it now and then.
    bool poll() const { return abort && abort->poll(); }
    bool stopped() const { return abort && abort->stopped(); }
    /// False when there is no abort record to tell.
    bool fail(StopCode code = StopCode::OutOfMemory) const {
        if (abort) abort->stop(code);
        return abort != nullptr;
    }

    /// Gives `map` the axes of `like` and pixels of its own; without memory, stops the run and returns false.
    template <class T>
    [[nodiscard]] bool allocate(PixelMap<T>& map, const Map& like) const {
        if (!map.createLike(like)) outOfMemory();
        return !map.allocFailed();
    }

    // ---- Bands

    /// Calls `work()` on every band's thread and waits for all of them.
    template <class Work>
    void runBands(Work&& work) {
        refreshRegion();
        clampRegion();
        if (singleThread)
            work();
        else if (!Threads::run(work))
            outOfMemory();
    }

    /// The region's rows that fall to band `index` of `count`.
    Interval band(int index, int count) const { return region().y.share(index, count); }
    Interval threadBand() const { return threadShare(region().y); }
    /// The calling thread's share of anything that is counted: columns, tiles, rays.
    Interval threadShare(Interval items) const { return singleThread ? items : Threads::splitRows(items); }
    Interval columnRange() const { return region().x; }

    /// The first row from `y` on that belongs to the field, and the distance to the next.
    int fieldRow(int y) const {
        return fieldMode == FieldMode::WholeFrame ? y : y + ((y & 1) != (fieldMode == FieldMode::OddRows));
    }
    int rowStep() const { return fieldMode == FieldMode::WholeFrame ? 1 : 2; }

    /// The band loop: `work(y)` for each row of the calling thread's band, until the run is stopped.
    template <class Work>
    void forEachRow(Work&& work) const {
        if (columnRange().empty()) return;
        const Interval rows = threadBand();
        for (int y = fieldRow(rows.first); y < rows.end && !poll(); y += rowStep()) work(y);
    }

    /// The band loop for work that is the same at every pixel: `dst` gets `f(pixel of each source)`, the sources read
    /// through their edge modes. `dst` may be a source too. The loop is vectorised where `f` allows.
    template <class T, class F, class... Sources>
    void transformBand(PixelMap<T>& dst, F f, const PixelMap<Sources>&... sources) const {
        const Interval columns = columnRange();
        [&](RowReader<Sources>... readers) {
            forEachRow([&](int y) { transformRow(dst.row(columns, y), f, readers.row(y)...); });
        }(RowReader<Sources>(sources, columns)...);
    }

protected:
    void setDestination(const Map& map) { extent_ = map.extent(); }

    /// The stage loop of every driver.
    template <class Stage>
    void forEachStage(Stage&& stage) {
        for (stageIndex_ = 0; stageIndex_ < stageCount_ && !poll(); ++stageIndex_) stage();
    }

private:
    /// A run that nobody can stop must not pass for finished either.
    void outOfMemory() const {
        if (!fail()) throw std::bad_alloc();
    }

    Rect region_;
    Rect extent_;
    bool explicitRegion_ = false;
    bool clampPending_ = false;
    bool refreshPending_ = false;
    int stageCount_ = 1;
    int stageIndex_ = 0;
    float scaleX_ = 1;
};

}  // namespace qv
