// Commands, windows and pointer gestures in any order that a host may send them.
#include "host/object_handle.h"
#include "standin/effect_window.h"
#include "tests/sweep/sweep.h"

namespace qv::sweep {
namespace {

/// One instance with up to two windows on it, and a user who does things at random.
class Storm {
public:
    Storm(Plugin& plugin, const Scenario& scenario, unsigned seed)
        : dice_(seed), scenario_(scenario), instance_(scenario.instantiate(plugin)) {}

    // If making a window throws, its slot stays empty, and a later step that picks the slot tries
    // again. After an error the storm goes on with the same instance, so a failed render must
    // leave it usable.
    void step() {
        instance_->onProgress = impatientHost();
        try {
            // The bool is the index: false picks the first window, true the second.
            auto& window = windows_[dice_.chance(20)];
            if (!window)
                window = std::make_unique<EffectWindow>(*instance_, scenario_.frame);
            else if (dice_.chance(5))
                window.reset();
            else if (dice_.chance(75))
                gesture(*window);
            else
                command(*window);
        } catch (const PluginError& error) {
            // Shortage and cancellation are the only errors let through, and only from a render;
            // an error from any other command fails the test.
            EXPECT_EQ(error.command, Command::Render) << error.what();
            EXPECT_TRUE(error.code == HostError::OutOfMemory || error.code == userCancelled) << error.what();
        }
        // Checked after the handler too, so a render that was refused or cancelled half way must
        // also have returned what it checked out.
        EXPECT_EQ(instance_->openCheckouts(), 0u);
    }

private:
    // Mostly up to 20 pixels outside the area on each side, so a width of 160 gives x from -20 to
    // 180; now and then the ends of the 16-bit range.
    Position anywhere(Size size) {
        if (dice_.chance(10)) return {dice_.oneOf({-32768, 0, 32767}), dice_.oneOf({-32768, 0, 32767})};
        return {dice_.between(-20, size.width + 20), dice_.between(-20, size.height + 20)};
    }

    /// Handles are thin, and drawn in strong colours or in white; a press is only worth much where it may hit one.
    Position onALine(const Picture& picture) {
        // The upper bounds leave room for the diagonal neighbour: at a width of 160, x is at most
        // 158 and its neighbour at most 159.
        for (int attempt = 0; attempt < 2000; ++attempt) {
            const Position at{dice_.between(0, picture.width() - 2), dice_.between(0, picture.height() - 2)};
            const HostColour here = picture.at(at.x, at.y);
            const HostColour next = picture.at(at.x + 1, at.y + 1);
            // The differences of the three channels are added up. From (60, 60, 60) to (100, 100,
            // 100) makes exactly 120 and is not enough; to white it makes 585.
            if (std::abs(here.red - next.red) + std::abs(here.green - next.green) + std::abs(here.blue - next.blue) >
                120)
                return at;
        }
        return anywhere(picture.size());
    }

    void gesture(EffectWindow& window) {
        const Position from = dice_.chance(85) ? onALine(window.picture()) : anywhere(window.size());
        if (dice_.chance(30)) window.hover(from);
        window.press(from);
        // The middle of the preview is where many handles have no length and no direction.
        const Position middle{window.size().width / 2 + dice_.between(-1, 1), from.y};
        // Without a move, and with the release at `from`, the gesture is a plain click. Listing
        // `anywhere` twice gives it half of the choices.
        for (int moves = dice_.between(0, 2); moves > 0; --moves)
            window.moveTo(dice_.oneOf({anywhere(window.size()), anywhere(window.size()), middle, from}));
        // Some gestures end with no release, so the next press or command meets a window in the
        // middle of a drag.
        if (dice_.chance(90)) window.release(dice_.chance(50) ? from : anywhere(window.size()));
    }

    void command(EffectWindow& window) {
        switch (dice_.between(0, 5)) {
            case 0: instance_->save(); break;
            case 1: instance_->load(instance_->save()); break;
            case 2:
                instance_->send(dice_.oneOf({Command::UpdateParamsUi, Command::About, Command(2), Command(99)}), 0);
                break;
            case 3: window.showFrame(dice_.between(0, 12)); break;
            case 4: {
                // Values come from a random scenario for the same plug-in, so they suit its
                // parameters. Only some are applied, on top of what earlier steps have set.
                const Scenario other = Scenario::random(instance_->plugin(), unsigned(dice_.between(0, 1 << 30)));
                for (const auto& change : other.changes) {
                    if (dice_.chance(20)) instance_->set(change.index, change.value, change.keyframe);
                }
                window.showFrame(scenario_.frame);
                break;
            }
            default: {
                // Builds an event by hand for the last parameter, with combinations that the
                // gestures above need not produce, among them a frame of width 0 or 1.
                EventRecord event =
                    window.eventFor(EventType(dice_.oneOf({1, 2, 3, 4, 5, 7, 8, 9, 10})),
                                    int(instance_->plugin().params().size()) - 1, anywhere(window.size()));
                event.area = ControlArea(dice_.between(0, 2));
                event.inFlags = EventInFlag(dice_.chance(20));
                event.pointer.lastTime = dice_.chance(50);
                event.frame.right = std::int16_t(event.frame.left + dice_.oneOf({0, 1, 252, 400}));
                window.send(event);
            }
        }
    }

    Dice dice_;
    // Held by reference, so the scenario has to outlive the storm.
    const Scenario& scenario_;
    std::unique_ptr<Instance> instance_;
    // Declared after the instance, so the windows are destroyed before the instance they were
    // opened on.
    std::array<std::unique_ptr<EffectWindow>, 2> windows_;
};

TEST_P(Sweep, WeathersStormsOfCommandsAndGestures) {
    const auto plugin = load({2});
    // A flat picture leaves the handles as the only lines in the preview.
    Scenario flat = Scenario::plain();
    flat.input = Clip::still(Picture({160, 120}, test::grey(60)));
    // Rendered before any storm, as the measure for the renders that follow them.
    const Picture expected = render(*flat.instantiate(*plugin), flat);

    for (const Scenario& scenario : scenarios(*plugin, 40)) {
        const Case current(scenario, *plugin);
        // Doubling keeps the two storms of a scenario, and those of its neighbours, on different
        // dice: seed 7 gives 14 and 15, seed 8 gives 16 and 17.
        const unsigned seed = 2 * scenario.seed.value_or(0);
        std::array storms{Storm(*plugin, flat, seed), Storm(*plugin, scenario, seed + 1)};
        // Both storms are interleaved on one plug-in. Steps 0, 3, 6 and so on go to the second,
        // which gets 10 of the 30, and the flat one gets 20.
        for (int step = 0; step < 30; ++step) storms[step % 3 == 0].step();
        // A new instance is rendered while both stormed ones still exist, so state shared through
        // the plug-in would show in its picture.
        EXPECT_TRUE(test::samePicture(render(*flat.instantiate(*plugin), flat), expected))
            << "one instance disturbs another";
    }
}

TEST_P(Sweep, CanBeUnloadedWithAWindowOpen) {
    EventContext context{};
    {
        const auto plugin = load();
        const auto instance = Scenario::plain().instantiate(*plugin);
        EffectWindow window(*instance);
        // Copied out by value, because the window, the instance and the plug-in are all gone at
        // the end of this block.
        context = **window.eventFor(EventType::Draw).context;
        window.abandon();
    }
    // The context's own use keeps its handles alive, but they are empty, and nothing else is left.
    ASSERT_TRUE(context.firstViewer);
    // Only the first viewer is required; the second may be null. Each handle is examined before it
    // is disposed of, as it cannot be read afterwards.
    for (const Handle handle : {context.firstViewer, context.secondViewer}) {
        if (!handle) continue;
        EXPECT_EQ(static_cast<const ObjectHandle*>(*handle)->object, nullptr);
        HostMemory::get().dispose(handle);
    }
}

}  // namespace
}  // namespace qv::sweep
