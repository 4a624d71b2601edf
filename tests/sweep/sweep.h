// The validation sweep: checks that every plug-in of the build must survive, written once against its `main`.
//
//   QV_SWEEP=N   how many random scenarios a plug-in gets; from 1000 on, a soak, which refuses every allocation in turn
//   QV_SEED=N    the seed of the first
#pragma once

#include <gtest/gtest.h>

#include "standin/errors.h"
#include "standin/memory.h"
#include "tests/support/pictures.h"
#include "tests/sweep/heap.h"
#include "tests/sweep/machine.h"
#include "tests/sweep/scenario.h"

namespace qv::sweep {

/// Runs once for each plug-in. Whatever a test has loaded must be gone at its end, with nothing left behind.
class Sweep : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<Plugin> load(const Machine& on = {}) const;

    /// The defaults, then random scenarios: one in `thinning` of the sweep's number, for checks that cost more.
    static std::vector<Scenario> scenarios(Plugin& plugin, int thinning = 1);

    /// Renders onto a frame filled with `background`, and checks what holds for any render: no write outside the
    /// output's rows, every checkout checked in, the plug-in's own message with error 4. Throws `PluginError`.
    static Picture render(Instance& instance, const Scenario& scenario, std::uint8_t background = 0);

    /// The same; nothing when the scenario is honestly huge: it ran out of memory, or went on until it was interrupted.
    static std::optional<Picture> renderIfFeasible(Instance& instance, const Scenario& scenario,
                                                   std::uint8_t background = 0);

private:
    std::size_t handlesBefore_ = 0;
    std::size_t heapBlocksBefore_ = 0;
};

/// QV_SWEEP, or the size of a brief sweep.
int sweepSize();

/// Whether the sweep is long enough to be a soak.
bool isSoak();

/// A progress callback that cancels once its patience, which starts now, has run out.
std::function<HostError()> impatientHost();

/// Names the case in any failure of its scope, also in a crash or when a plug-in neither ends nor polls.
class Case {
public:
    explicit Case(std::string description);
    Case(const Scenario& scenario, const Plugin& plugin) : Case(scenario.describe(plugin)) {}
    Case(const Case&) = delete;
    Case& operator=(const Case&) = delete;
    ~Case();

private:
    friend void reportOpenCases(int signal);

    std::string description_;
    testing::ScopedTrace trace_;
    const Case* outer_;
};

/// Where an effect's pixels or failures may, by its nature, depend on what no other effect's may.
struct Licence {
    bool variesWithBands = false;
    bool variesWithRegion = false;
    bool rendersWithoutCheckout = false;
};

Licence licenceOf(const std::string& plugin);

}  // namespace qv::sweep
