#include "host/colour_keys.h"
#include "host/object_handle.h"
#include "host/suites.h"
#include "tests/support/maps.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

using namespace standin;

const Picture anyPicture({4, 4});

TEST(SequenceRecord, KeepsItsKeyMaskThroughSavingUntilTheBannerChanges) {
    Rig rig("Q_Soften", anyPicture);
    const Bytes empty{1, 0, 0, 0, 0, 0, 0, 0};
    const Bytes masked{1, 0, 0, 0, 0, 0, 0x20, 5};
    EXPECT_EQ(rig.instance.save(), empty);
    rig.instance.load(masked);
    // An edit of Radius leaves the mask in its last two bytes, while setting About clears it, even
    // with a value of 0.
    EXPECT_EQ(rig.set({"Radius=2"}).instance.save(), masked);
    EXPECT_EQ(rig.set({"About=0"}).instance.save(), empty);

    // Cut short, or dressed up as a live record full of wild pointers.
    Bytes live(24, 0x41);
    // A sound record has 1 in its first byte.
    std::fill_n(live.begin(), 4, 0);
    // Each of these must be replaced by the empty record: no bytes, five of eight, a first byte of
    // 0, and 24 bytes that also begin with 0.
    for (const Bytes& damaged : {Bytes{}, Bytes{1, 0, 0, 0, 9}, Bytes(8, 0), live}) {
        rig.instance.load(damaged);
        EXPECT_EQ(rig.instance.save(), empty);
    }
}

TEST(SequenceRecord, ARefusedHandleIsReported) {
    Plugin plugin(findPlugin(pluginFolder(), "Q_Soften"));
    // The plugin is loaded by now, so the first thing to fail is the setting up of the sequence.
    const auto full = withHostMemory({.refuse = [] { return true; }});
    // Caught by hand because both the code and the message are compared.
    try {
        const Instance instance(plugin, Clip::still(anyPicture));
        ADD_FAILURE();
    } catch (const PluginError& error) {
        EXPECT_EQ(std::pair(error.code, error.message),
                  std::pair(HostError::OutOfMemory, std::string("Failed to set up sequence data")));
    }
}

TEST(Entry, KeepsAColourAndItsAlphaSliderInStep) {
    constexpr int colour = 17, slider = 18;
    using Redrawn = std::vector<std::pair<int, ParamValue>>;
    Rig rig("Q_Soften", anyPicture, {"Edge Colour=#11223344"});
    // Alpha comes first in the colour, so the slider follows to 0x44.
    EXPECT_EQ(rig.instance.redrawn(), (Redrawn{{slider, 0x44}}));
    rig.set({"Edge Colour Alpha=128"});
    // The other way round, the slider replaces the alpha and leaves red, green and blue alone.
    EXPECT_EQ(rig.instance.value(colour), ParamValue(argb(128, 0x11, 0x22, 0x33)));
    rig.set({"Radius=1"}).instance.send(Command::UpdateParamsUi, 0);
    // The list keeps earlier entries. 128 appears once, although two edits and a command came
    // after the first check.
    EXPECT_EQ(rig.instance.redrawn(), (Redrawn{{slider, 0x44}, {slider, 128}}));
}

TEST(Entry, ARenderRefreshesTheUiAndReportsItsExtentAndOtherCommandsPass) {
    Rig rig("Q_Soften", anyPicture);
    EXPECT_EQ(std::pair(bits(rig.plugin.pipl().outFlags), rig.plugin.pipl().version), std::pair(0x4008051u, 525825u));
    EXPECT_EQ(std::pair(bits(rig.plugin.customUi().events), rig.plugin.customUi().composition.alignment),
              std::pair(5u, 1));

    Picture output({4, 4});
    Frame frame = output.frame();
    rig.instance.options.extent = HostRect{1, 1, 2, 3};
    EXPECT_EQ(bits(rig.instance.send(Command::Render, 0, nullptr, &frame).out.outFlags), 0x20000u);
    // The extent given in the options must arrive in the frame that the render was handed.
    EXPECT_EQ(frame.extentHint, rig.instance.options.extent);
    // None of these may raise a flag, not even -1.
    for (const int command : {2, 9, 10, 12, 16, 21, 23, -1})
        EXPECT_EQ(rig.instance.send(Command(command), 0).out.outFlags, OutFlag::None);
}

TEST(Suites, AHostWithoutThemGetsAMessage) {
    Plugin plugin(findPlugin(pluginFolder(), "Q_Soften"));
    // This host offers no suites, so the redraw cannot be done. It must end in a message that the
    // flag asks the host to show.
    InData in = plugin.baseInData();
    OutData out{};
    redrawParamUi({in, out}, 1, plugin.params()[1]);
    EXPECT_STREQ(out.message, "Failed to acquire suite.");
    EXPECT_EQ(out.outFlags, OutFlag::DisplayMessage);
}

TEST(ObjectHandle, TheObjectGoesWhenDestroyedAndTheHandleWithItsLastUse) {
    // Holds a share of the token, so the token's use count tells whether the object lives: 2 while
    // it does, 1 afterwards.
    struct Counted : Object {
        std::shared_ptr<int> token;
    };
    const InData& in = memoryOnlyHost();
    bindHandleRegistry(in);
    const std::size_t before = HostMemory::get().handleCount();
    const auto token = std::make_shared<int>();
    // Makes a handle that starts without an object, gives it one to own and enters it in the
    // registry.
    const auto registered = [&] {
        const Handle handle = newObjectHandle(in);
        EXPECT_EQ(objectOf(in, handle), nullptr);
        auto object = std::make_unique<Counted>();
        object->token = token;
        Locked<ObjectHandle>(in, handle)->object = object.release();
        HandleRegistry::add(&in, handle);
        return handle;
    };

    // With `destroy`, object and handle both go at once.
    releaseObjectHandle(&in, registered(), {.destroy = true});
    EXPECT_EQ(std::pair(token.use_count(), HostMemory::get().handleCount()), std::pair(1L, before));
    // Without it the object survives the release, and goes only when the registry lets go of
    // everything.
    releaseObjectHandle(&in, registered());
    EXPECT_EQ(token.use_count(), 2);
    HandleRegistry::releaseAll();
    EXPECT_EQ(std::pair(token.use_count(), HostMemory::get().handleCount()), std::pair(1L, before));
}

class ColourKeys : public testing::Test {
protected:
    static constexpr std::size_t keySize = 24;

    // The expected default, byte by byte: two used keys, then unused ones, 14 keys of 24 bytes and
    // four bytes more.
    static Bytes flatDefault() {
        Bytes flat(340);
        // 0x3F80 begins the float 1 with its high byte first. That makes the first key start with
        // 0 and have the colour 0, 0, 0, 1; the second starts with 1 and has all four channels at
        // 1.
        for (const std::size_t one : {16, 24, 28, 32, 36, 40}) flat[one] = 0x3F, flat[one + 1] = 0x80;
        // The last byte of each key's `used`, a four-byte number.
        flat[23] = flat[47] = 1;
        flat[336] = 2;
        return flat;
    }

    Comparison compare(Handle a, Handle b) {
        Comparison result{};
        ArbitraryRequest request{.selector = ArbitrarySelector::Compare, .value = a, .other = b, .comparison = &result};
        plugin.send(Command::ArbitraryData, &request);
        return result;
    }

    Plugin plugin{findPlugin(pluginFolder(), "Q_Soften")};
};

TEST_F(ColourKeys, FlattenToBigEndianKeysAndBack) {
    Handle fresh = nullptr;
    ArbitraryRequest request{.selector = ArbitrarySelector::New, .result = &fresh};
    plugin.send(Command::ArbitraryData, &request);
    // Takes over the raw handle, so it is given back when the test ends.
    const Plugin::ArbitraryValue owner(fresh, {&plugin});
    EXPECT_EQ(plugin.flatten(fresh), flatDefault());
    EXPECT_EQ(compare(fresh, plugin.unflatten(flatDefault()).get()), Comparison::Equal);

    Bytes other = flatDefault();
    // Byte 121 is in the sixth key, which is unused. Its contents must still survive the round
    // trip and count in the comparison.
    other[5 * keySize + 1] = 7;
    EXPECT_EQ(plugin.flatten(plugin.unflatten(other).get()), other);
    EXPECT_EQ(compare(fresh, plugin.unflatten(other).get()), Comparison::NotEqual);
}

TEST_F(ColourKeys, InterpolateOnlyWhereBothAreUsed) {
    Bytes from = flatDefault();
    from[4] = 0x40;  // the first key's red is 2
    // Marks the fourth key as used on one side only.
    from[3 * keySize + 23] = 1;
    const auto result = plugin.interpolate(plugin.unflatten(from).get(), plugin.unflatten(flatDefault()).get(), 0.25);
    const auto& keys = static_cast<const ColourKeyData*>(*result)->keys;
    // A quarter of the way from 2 to 0 is 1.5.
    EXPECT_EQ(keys[0], (ColourKey{0, {1.5f, 0, 0, 1}, 1}));
    EXPECT_FALSE(keys[3].used);
}

TEST_F(ColourKeys, WrongRequestsAndRefusedMemoryAreErrors) {
    InData& in = memoryOnlyHost();
    OutData out{};
    Handle result = nullptr;
    // Calls the handler directly, so that errors come back as plain codes.
    const auto answer = [&](const ArbitraryRequest& request) { return handleArbitraryData({in, out}, request); };
    EXPECT_EQ(answer({.selector = ArbitrarySelector::New, .reference = &in, .result = &result}),
              HostError::StructureDamaged);
    // One byte less than the 340 of a flat value; the next request has one more.
    EXPECT_EQ(answer({.selector = ArbitrarySelector::Flatten, .bufferSize = 339}), HostError::StructureDamaged);
    EXPECT_EQ(answer({.selector = ArbitrarySelector::Unflatten, .result = &result, .bufferSize = 341}),
              HostError::StructureDamaged);
    // Refused only from here on, so the answers above come from checking the requests.
    const auto full = withHostMemory({.refuse = [] { return true; }});
    EXPECT_EQ(answer({.selector = ArbitrarySelector::Copy, .result = &result}), HostError::OutOfMemory);
    EXPECT_EQ(result, nullptr);
}

}  // namespace
}  // namespace qv::test
