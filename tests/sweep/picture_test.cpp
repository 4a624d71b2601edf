// Whatever the parameters, a render is safe, and its picture depends on nothing but them.
#include <thread>

#include "tests/sweep/sweep.h"

namespace qv::sweep {
namespace {

/// The circumstances of a render that must not show in its picture.
struct Circumstances {
    std::string name;
    Machine machine;
    std::uint8_t fill = 0;  ///< of host memory, the heap and the output
    // Renders only the scenario's partial extent, and compares only the pixels inside it.
    bool partial = false;
};

TEST_P(Sweep, GivesTheSamePictureInAllCircumstances) {
    const Licence licence = licenceOf(GetParam());
    std::vector<Scenario> all = scenarios(*load());

    const auto renderAll = [&](const Circumstances& circumstances) {
        // Loaded afresh for each set of circumstances, because a plug-in meets the machine when it
        // is loaded.
        const auto plugin = load(circumstances.machine);
        HostMemory::get().policy.fill = heapPolicy().fill = circumstances.fill;
        std::vector<std::optional<Picture>> pictures;
        for (const Scenario& scenario : all) {
            const Case current(scenario.describe(*plugin) + "; " + circumstances.name);
            const auto instance = scenario.instantiate(*plugin);
            if (circumstances.partial) instance->options.extent = scenario.partialExtent;
            pictures.push_back(renderIfFeasible(*instance, scenario, circumstances.fill));
        }
        return pictures;
    };
    const auto expectSame = [&](const auto& expected, const Circumstances& circumstances) {
        const auto actual = renderAll(circumstances);
        const auto plugin = load();
        // Stops after three failures, so that one broken circumstance does not report every
        // scenario.
        for (std::size_t i = 0, failures = 0; i < all.size() && failures < 3; ++i) {
            // A scenario without a picture in either run has nothing to compare. The check on the
            // share of rendered scenarios below keeps such gaps from emptying the test.
            if (!actual[i] || !expected[i]) continue;
            const auto same = test::samePicture(
                *actual[i], *expected[i],
                {.inside = circumstances.partial ? std::optional(all[i].partialExtent) : std::nullopt});
            EXPECT_TRUE(same) << circumstances.name << " changes the picture of " << all[i].describe(*plugin);
            failures += !same;
        }
    };

    const auto expected = renderAll({"three bands"});
    // At least half must have a picture: of 41 scenarios, 20 are too few, since 40 is less than
    // 41, and 21 are enough.
    EXPECT_GE(2 * std::count_if(expected.begin(), expected.end(), [](const auto& p) { return p.has_value(); }),
              std::ssize(all))
        << "most scenarios run out of memory or time";
    // Bytes of 0xFF make a float that is not a number, which no weight of 0 can hide.
    expectSame(expected, {"other contents of fresh memory", {}, 0xFF});
    expectSame(expected, {"SSE2 in place of AVX2", {.hideAvx2 = true}});
    for (const int bands : {1, 8}) {
        const Circumstances other{std::to_string(bands) + " bands", {bands}, 0x47};
        // Where the licence lets the picture vary with the bands, the reference is rendered again
        // with the same number of bands and a fill of 0, so only the fill differs. Otherwise the
        // picture from three bands must be matched.
        expectSame(licence.variesWithBands ? renderAll({other.name, other.machine}) : expected, other);
    }

    const Circumstances partial{"a partial extent", {}, 0xFF, true};
    // The same idea for the region: a plug-in allowed to vary with it is compared with its own
    // partial render on another fill, the rest with the full picture.
    expectSame(licence.variesWithRegion ? renderAll({partial.name, {}, 0, true}) : expected, partial);
}

TEST_P(Sweep, RendersEveryPopupItemWithAndWithoutLayers) {
    const auto plugin = load();
    const std::vector<ParamDef>& params = plugin->params();
    Scenario withLayers = Scenario::plain();
    for (int i = 1; i < std::ssize(params); ++i) {
        // The size differs from that of the plain input, 45 by 34, and the index as seed gives
        // each layer its own noise.
        if (params[i].type == qv::ParamType::Layer) withLayers.changes.push_back({i, noiseClip({31, 40}, i)});
    }
    std::vector<Scenario> bases{Scenario::plain()};
    if (!withLayers.changes.empty()) bases.push_back(withLayers);

    for (int i = 1; i < std::ssize(params); ++i) {
        // The type is tested in the loop's condition, so other parameters run no round at all.
        // Items count from 1.
        for (int item = 1; params[i].type == qv::ParamType::Popup && item <= params[i].popup.itemCount; ++item) {
            // A copy, so the item chosen here does not stay in the base for the next round.
            for (Scenario scenario : bases) {
                scenario.changes.push_back({i, item});
                const Case current(scenario, *plugin);
                const auto instance = scenario.instantiate(*plugin);
                // The same instance renders over two backgrounds; a pixel that it leaves unwritten
                // would differ. A popup of 5 items with both bases takes 20 renders.
                EXPECT_TRUE(test::samePicture(render(*instance, scenario, 0x00), render(*instance, scenario, 0xFF)));
            }
        }
    }
}

TEST_P(Sweep, WorksOnMoreProcessorsThanRows) {
    const Scenario scenario = Scenario::plain();
    const auto renderOn = [&](int processors, std::uint8_t background) {
        const auto plugin = load({processors});
        const Case current(scenario, *plugin);
        return render(*scenario.instantiate(*plugin), scenario, background);
    };
    // The plain scenario has 34 rows, far fewer than 130 processors. A plug-in whose picture may
    // vary with the bands is held to 130 on both sides, which leaves the background as the only
    // difference.
    EXPECT_TRUE(test::samePicture(renderOn(130, 0xFF), renderOn(licenceOf(GetParam()).variesWithBands ? 130 : 1, 0)));
}

// For ThreadSanitizer. Polls that take turns order the bands and would hide their races; while a slow host keeps one
// band waiting, the others run free.
TEST_P(Sweep, BandsRunSideBySide) {
    heapPolicy().track = false;
    const auto plugin = load({4});
    for (const Scenario& scenario : scenarios(*plugin, 4)) {
        const Case current(scenario, *plugin);
        const auto instance = scenario.instantiate(*plugin);
        // A first render weeds out scenarios that cannot be completed, so that the one below may
        // be required not to throw.
        if (!renderIfFeasible(*instance, scenario)) continue;
        // The first 40 polls sleep at least 300 microseconds each, 12 milliseconds in all, and
        // later ones return at once. The counter starts anew with each scenario.
        instance->onProgress = [slowPolls = 40]() mutable {
            if (slowPolls-- > 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
            return HostError::None;
        };
        EXPECT_NO_THROW(render(*instance, scenario));
    }
}

}  // namespace
}  // namespace qv::sweep
