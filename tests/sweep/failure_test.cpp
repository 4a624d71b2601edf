// When the host or the heap lets a plug-in down, it says so, leaves nothing behind, and works again afterwards.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <ranges>

#include "standin/effect_window.h"
#include "tests/sweep/sweep.h"

namespace qv::sweep {
namespace {

/// Refuses allocations for a scope: the one with a given number, or all from it on, or none.
class Shortage {
public:
    struct Kind {
        bool ofHeap;
        bool lasting;
    };
    /// A number that no attempt reaches, so that nothing is refused.
    static constexpr int none = std::numeric_limits<int>::max();

    Shortage(Kind kind, int number) : refuse_(kind.ofHeap ? heapPolicy().refuse : HostMemory::get().policy.refuse) {
        refuse_ = [=, this] {
            const int current = asked_++;
            const bool refused = current == number || (kind.lasting && current > number);
            refusals_ += refused;
            return refused;
        };
    }
    Shortage(const Shortage&) = delete;
    Shortage& operator=(const Shortage&) = delete;
    ~Shortage() { refuse_ = nullptr; }

    int asked() const { return asked_; }
    int refusals() const { return refusals_; }

private:
    std::function<bool()>& refuse_;
    std::atomic<int> asked_ = 0;
    std::atomic<int> refusals_ = 0;
};

/// What a soak has refused, for the figures it prints at the end of each test.
struct Tally {
    int scenarios = 0;
    int attempts = 0;
    long runs = 0;
    long refusals = 0;
    int mostAsked = 0;
};

Tally tally;

/// Refuses the first allocation of `attempt`, then the second, and so on until none is refused. `attempt` either
/// succeeds or ends with error 4; `afterwards` then runs without a shortage. A brief sweep refuses the first `oneByOne`
/// in turn and then ever fewer; a soak counts the allocations of a clean attempt, and refuses every one of them.
template <class Attempt, class Check>
void starve(const std::string& step, Attempt attempt, Check afterwards, int oneByOne = 10 * sweepSize()) {
    if (isSoak()) oneByOne = Shortage::none;
    for (const Shortage::Kind kind : {Shortage::Kind{false, false}, {false, true}, {true, false}, {true, true}}) {
        const std::string refusing = step + ", refusing " + (kind.ofHeap ? "heap block " : "handle ");
        int counted = 0;
        if (isSoak()) {
            const Case current(refusing + "none");
            const Shortage shortage(kind, Shortage::none);
            attempt();
            counted = shortage.asked();
            tally.mostAsked = std::max(tally.mostAsked, counted);
            afterwards();
        }
        ++tally.attempts;
        bool refused = true;
        for (int number = 0; (refused || number < counted) && !testing::Test::HasFailure();
             number += number < oneByOne ? 1 : number / 4 + 1) {
            const Case current(refusing + std::to_string(number) + (kind.lasting ? " and all after it" : ""));
            {
                const Shortage shortage(kind, number);
                try {
                    attempt();
                } catch (const PluginError& error) {
                    EXPECT_EQ(error.code, HostError::OutOfMemory);
                    EXPECT_GT(shortage.asked(), number) << "failed although nothing was refused";
                }
                refused = shortage.asked() > number;
                tally.runs += refused;
                tally.refusals += shortage.refusals();
            }
            afterwards();
        }
    }
}

/// In a soak, a test that starves a plug-in says at its end how far it went.
class SoakFigures {
public:
    explicit SoakFigures(int scenarios = 0) { tally = {.scenarios = scenarios}; }
    SoakFigures(const SoakFigures&) = delete;
    SoakFigures& operator=(const SoakFigures&) = delete;
    ~SoakFigures() {
        if (!isSoak()) return;
        std::printf(
            "Soaked: %d scenarios, %d attempts starved, %ld runs with a refusal, %ld allocations refused, at most "
            "%d asked by one attempt\n",
            tally.scenarios, tally.attempts, tally.runs, tally.refusals, tally.mostAsked);
    }
};

TEST_P(Sweep, SurvivesRefusedAllocationsInItsSetup) {
    const SoakFigures figures(1);
    const Scenario scenario = Scenario::plain();
    const Picture expected = render(*scenario.instantiate(*load()), scenario);
    starve(
        "setup and first render",
        [&] { EXPECT_TRUE(test::samePicture(render(*scenario.instantiate(*load()), scenario), expected)); }, [] {});
}

TEST_P(Sweep, SurvivesRefusedAllocationsAtWork) {
    const SoakFigures figures;
    const auto plugin = load();
    for (const Scenario& scenario : scenarios(*plugin, 15)) {
        const Case current(scenario, *plugin);
        const auto instance = scenario.instantiate(*plugin);
        const auto expected = renderIfFeasible(*instance, scenario);
        // Hundreds of renders follow, which only a light scenario can afford.
        if (scenario.seed && (!expected || instance->lastReply().duration > std::chrono::milliseconds(30))) continue;
        ++tally.scenarios;

        const auto rendersRight = [&] { EXPECT_TRUE(test::samePicture(render(*instance, scenario, 0xFF), *expected)); };
        starve("render", rendersRight, rendersRight);
        if (scenario.seed) continue;
        const Bytes saved = instance->save();
        starve(
            "save", [&] { EXPECT_EQ(instance->save(), saved); }, rendersRight);
        starve(
            "reload", [&] { instance->load(saved); }, rendersRight);
    }
}

TEST_P(Sweep, SurvivesRefusedAllocationsInItsWindow) {
    const SoakFigures figures(1);
    const auto plugin = load({1});
    const Scenario scenario = Scenario::plain();
    const auto instance = scenario.instantiate(*plugin);
    const Picture expected = EffectWindow(*instance).picture();

    // A window that was short of memory may lack its previews, but only until the next render.
    std::unique_ptr<EffectWindow> window;
    const auto recovers = [&] {
        if (!window) return;
        window->showFrame(0);
        EXPECT_TRUE(test::samePicture(window->picture(), expected));
        window.reset();
    };
    starve(
        "window", [&] { window = std::make_unique<EffectWindow>(*instance); }, recovers, sweepSize() / 2);
    starve(
        "About box", [&] { instance->send(Command::About, 0); }, [] {});
    EXPECT_TRUE(test::samePicture(EffectWindow(*instance).picture(), expected));
}

#ifdef QV_SWEEP_C_HEAP
TEST_P(Sweep, ItsWindowGivesUpWhenOpenGLRunsOutOfMemory) {
    const auto plugin = load({1});
    const Scenario scenario = Scenario::plain();
    const auto instance = scenario.instantiate(*plugin);
    const Picture expected = EffectWindow(*instance).picture();

    // A heap that has refused a large block refuses the small ones after it too. The library says when it cannot
    // have a large block, and leaves some of the small ones unchecked.
    for (const std::size_t large : {std::size_t{512} << 10, std::size_t{2} << 20}) {
        const Case current("its window, with every allocation of OpenGL refused from the first of " +
                           std::to_string(large) + " bytes on");
        std::atomic<bool> runOut = false;
        heapPolicy().refuseForLibrary = [&](std::size_t size) { return runOut = runOut || size >= large; };
        try {
            const EffectWindow window(*instance);
        } catch (const PluginError& error) {
            EXPECT_EQ(error.code, HostError::OutOfMemory);
        }
        heapPolicy().refuseForLibrary = nullptr;
        EXPECT_TRUE(runOut) << "OpenGL asked for no block so large";
        EXPECT_TRUE(test::samePicture(EffectWindow(*instance).picture(), expected));
    }

    // Text takes no level of the attribute stack, each of which costs a block of that size: a Viewer needs one.
    const Case current("its window, with OpenGL refused every block of 2 MB but one for each Viewer");
    // The banner, parameter 1, is drawn without OpenGL.
    const auto viewers = std::ranges::count_if(plugin->params() | std::views::drop(2), [](const ParamDef& param) {
        return has(param.uiFlags, UiFlag::CustomControl);
    });
    std::atomic<int> large = 0;
    heapPolicy().refuseForLibrary = [&](std::size_t size) {
        return size >= std::size_t{2} << 20 && large++ >= viewers;
    };
    const Picture drawn = EffectWindow(*instance).picture();
    heapPolicy().refuseForLibrary = nullptr;
    EXPECT_TRUE(test::samePicture(drawn, expected));
}
#endif

/// The error that a render ends with.
template <class Render>
HostError errorOf(Render render) {
    try {
        render();
        return HostError::None;
    } catch (const PluginError& error) {
        return error.code;
    }
}

TEST_P(Sweep, CanBeInterruptedAtAnyPoll) {
    for (const int bands : {1, 3}) {
        const auto plugin = load({bands});
        for (const Scenario& scenario : scenarios(*plugin, 8)) {
            const Case current(scenario, *plugin);
            const auto instance = scenario.instantiate(*plugin);
            const auto expected = renderIfFeasible(*instance, scenario);
            if (!expected) continue;

            int polls = 0;
            int stopAt = -1;
            instance->onProgress = [&] { return polls++ == stopAt ? userCancelled : HostError::None; };
            render(*instance, scenario);
            EXPECT_GT(polls, 0) << "never polls";
            for (const int poll : {0, polls / 2, polls - 1}) {
                polls = 0;
                stopAt = poll;
                const HostError error = errorOf([&] { render(*instance, scenario); });
                // Bands that poll at the same moment count once, so a late poll may not come.
                EXPECT_EQ(error, polls > poll ? userCancelled : HostError::None) << "interrupted at poll " << poll;
                stopAt = -1;
                EXPECT_TRUE(test::samePicture(render(*instance, scenario), *expected));
            }
        }
    }
}

TEST_P(Sweep, PassesOnARefusedCheckout) {
    constexpr auto refusal = static_cast<HostError>(-36);
    const auto plugin = load();
    for (const Scenario& scenario : scenarios(*plugin, 4)) {
        const Case current(scenario, *plugin);
        const auto instance = scenario.instantiate(*plugin);
        int checkouts = 0;
        int refuseAt = -1;
        instance->onCheckout = [&] { return checkouts++ == refuseAt ? refusal : HostError::None; };
        if (!renderIfFeasible(*instance, scenario)) continue;

        for (refuseAt = checkouts - 1; refuseAt >= 0; --refuseAt) {
            checkouts = 0;
            EXPECT_EQ(errorOf([&] { render(*instance, scenario); }),
                      licenceOf(GetParam()).rendersWithoutCheckout ? HostError::None : refusal);
        }
    }
}

}  // namespace
}  // namespace qv::sweep
