// Runs that hold their maps while they work, so that a subclass can replace any one step and still reach them.
#pragma once

#include "imaging/process_state.h"

namespace qv {

/// Calls `start`, then `beginStage` and `processBand` for each stage, then `finish`, also after a stop.
template <class Dst>
class MultiPassProcessor : public ProcessState {
public:
    /// Both ends are included. A processor keeps to any region it has been given.
    void storeRegion(int x0, int y0, int x1, int y1) { setRegion(x0, y0, x1, y1); }

    /// The region, once clipped to this map, stays for later runs.
    void process(Dst* map) {
        if (!map) return;
        setMap(*map);
        start();
        runStages();
        finish();
        map_ = nullptr;
    }

protected:
    virtual void start() {}
    /// On the calling thread, before the bands of each stage.
    virtual void beginStage() {}
    virtual void processBand() {}
    virtual void finish() {}

    Dst& output() const { return *map_; }
    Interval splitBand(int index, int count) const { return band(index, count); }
    Interval rowRange() const { return columnRange(); }

private:
    void setMap(Dst& map) {
        map_ = &map;
        clipRegionToMap(map);
    }
    void clipRegionToMap(const Map& map) {
        clipRegion(map);
        setRegion(region());
    }

    void runStages() {
        forEachStage([&] { runStage(); });
    }
    void runStage() {
        beginStage();
        if (!poll()) runBands([&] { processBand(); });
    }

    Dst* map_ = nullptr;
};

template <class Src, class Dst>
class MapToMapProcessor : public MultiPassProcessor<Dst> {
public:
    void run(const Src& input, Dst& output) {
        input_ = &input;
        this->process(&output);
        input_ = nullptr;
    }
    void apply(const Src& input, Dst& output) { run(input, output); }

protected:
    const Src& input() const { return *input_; }

private:
    const Src* input_ = nullptr;
};

}  // namespace qv
