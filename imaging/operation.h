// The three kinds of run, by the number of maps they read, and their drivers.
//
// A driver calls `start` once, `processBand` on every band's thread for each stage, and `finish`, also after a stop.
// All bands of a stage end before the next stage begins. A band writes only its own rows.
#pragma once

#include <cstdio>
#include <type_traits>

#include "imaging/process_state.h"

namespace qv {

/// Writes a map from nothing but its own settings.
template <class Dst = Map8>
class Generator : public ProcessState {
public:
    void process(Dst* map) {
        if (map)
            run(*map);
        else
            std::fputs("Map passed into Generator::process is NULL\n", stderr);
    }

    /// Unlike the other drivers, this one does not clip the region before `start`: the bands get it clamped.
    void run(Dst& map) {
        setDestination(map);
        start(map);
        runStages(map);
        finish(map);
    }

    void runStages(Dst& map) {
        forEachStage([&] { runBands([&] { threadEntry(map); }); });
    }

protected:
    virtual void start(Dst& /*map*/) {}
    virtual void processBand(Dst& /*map*/) {}
    virtual void finish(Dst& /*map*/) {}

private:
    void threadEntry(Dst& map) { processBand(map); }
};

/// Reads one map and writes another.
template <class Src = Map8, class Dst = Src>
class Operation : public ProcessState {
public:
    void run(const Src& src, Dst& dst) {
        clipRegion(dst);
        start(src, dst);
        runStages(src, dst);
        finish(src, dst);
    }

    void runStages(const Src& src, Dst& dst) {
        forEachStage([&] {
            beginStage(src, dst);
            runBands([&] { threadEntry(src, dst); });
        });
    }

protected:
    virtual void start(const Src& /*src*/, Dst& /*dst*/) {}
    /// On the calling thread, before the bands of each stage.
    virtual void beginStage(const Src& /*src*/, Dst& /*dst*/) {}
    virtual void processBand(const Src& /*src*/, Dst& /*dst*/) {}
    virtual void finish(const Src& /*src*/, Dst& /*dst*/) {}

private:
    void threadEntry(const Src& src, Dst& dst) { processBand(src, dst); }
};

/// Reads two maps and writes a third.
template <class A = Map8, class B = A, class Dst = A>
class CombineOperation : public ProcessState {
public:
    void run(const A& a, const B& b, Dst& dst) {
        clipRegion(dst);
        start(a, b, dst);
        runStages(a, b, dst);
        finish(a, b, dst);
    }

    void runStages(const A& a, const B& b, Dst& dst) {
        forEachStage([&] { runBands([&] { threadEntry(a, b, dst); }); });
    }

protected:
    virtual void start(const A& /*a*/, const B& /*b*/, Dst& /*dst*/) {}
    virtual void processBand(const A& /*a*/, const B& /*b*/, Dst& /*dst*/) {}
    virtual void finish(const A& /*a*/, const B& /*b*/, Dst& /*dst*/) {}

private:
    void threadEntry(const A& a, const B& b, Dst& dst) { processBand(a, b, dst); }
};

/// Runs `step` on its maps as a part of `parent`: under the same abort record, over `region`.
template <class Step, class... Maps>
void runStep(const ProcessState& parent, const Rect& region, Step&& step, Maps&... maps) {
    if (parent.stopped()) return;
    step.abort = parent.abort;
    step.setRegion(region);
    step.run(maps...);
}

/// The same over the parent's own region.
template <class Step, class... Maps, class = std::enable_if_t<std::is_base_of_v<ProcessState, std::decay_t<Step>>>>
void runStep(const ProcessState& parent, Step&& step, Maps&... maps) {
    runStep(parent, parent.region(), step, maps...);
}

}  // namespace qv
