/*
 * Turns a seed into a complete test case: input clip, output size, frame, options, partial extent
 * and a list of parameter changes. The helpers lean towards extremes such as limits, zero, tiny
 * sizes and far coordinates, while still drawing ordinary values. One Dice object is passed
 * through all of them, so the order of the rolls is part of what a seed means, and adding a roll
 * changes the scenarios of existing seeds. A finished scenario is plain data: instantiate applies
 * it to a new instance, and describe prints it for a failure message.
 */
#include "tests/sweep/scenario.h"

#include <algorithm>
#include <sstream>

#include "standin/param_text.h"
#include "tests/support/pictures.h"
#include "tests/sweep/sweep.h"

namespace qv::sweep {
namespace {

// Frames run from 0 to 11; 12 is the first one past the end.
constexpr int clipLength = 12;
constexpr Fixed farthest = 32767 * fixedOne;

// `usual` fills six of the ten places, so most pictures are of ordinary size. The rest are a
// single pixel, a tiny picture, or a strip 1 to 3 pixels thick, lying or standing.
Size randomSize(Dice& dice) {
    const Size thin{dice.between(100, 400), dice.between(1, 3)};
    const Size usual{dice.between(9, 70), dice.between(9, 50)};
    return dice.oneOf<Size>({{1, 1},
                             {dice.between(1, 5), dice.between(1, 5)},
                             thin,
                             {thin.height, thin.width},
                             usual,
                             usual,
                             usual,
                             usual,
                             usual,
                             usual});
}

// `unit` is what one whole step is worth in the stored value, so the last two choices are whole
// numbers, while -1 and 1 are the smallest stored steps. The clamp matters for these: with a valid
// range of 0 to 100, a drawn -3 becomes 0.
std::int32_t randomSliderValue(Dice& dice, const SliderDef& range, int unit) {
    const std::int32_t value =
        dice.oneOf({range.validMin, range.validMax, 0, dice.oneOf({-1, 1}),
                    dice.oneOf({range.sliderMin, range.sliderMax}), dice.between(range.validMin, range.validMax),
                    dice.between(range.sliderMin, range.sliderMax), dice.between(range.sliderMin, range.sliderMax),
                    dice.between(0, 20) * unit, dice.between(-3 * unit, 30 * unit)});
    return std::clamp(value, range.validMin, range.validMax);
}

// Edges, the middle, centres of pixels, and points inside and outside. For a size of 45 the wide
// draw runs from -90 to 135.
Fixed randomCoordinate(Dice& dice, int size) {
    const Fixed end = size * fixedOne;
    return dice.oneOf({0, end, end / 2, dice.between(0, size) * fixedOne + fixedOne / 2, dice.between(0, end),
                       dice.between(0, end), dice.between(-2 * end, 3 * end), dice.oneOf({-farthest, farthest})});
}

// A type not handled here yields the empty value, which Scenario::random recognises by its index
// of 0 and leaves out.
ParamValue randomValue(Dice& dice, Plugin& plugin, const ParamDef& def, Size frame) {
    const auto level = [&] { return std::uint8_t(dice.oneOf({0, 255, dice.between(0, 255)})); };
    switch (def.type) {
        case ParamType::Slider: return randomSliderValue(dice, def.slider, 1);
        case ParamType::FixedSlider: return randomSliderValue(dice, def.slider, fixedOne);
        case ParamType::Angle:
            // Multiples of 45 degrees up to a full turn either way, where sines and cosines hit
            // special values, and then arbitrary angles.
            return dice.oneOf({dice.between(-8, 8) * 45 * fixedOne, dice.between(-400 * fixedOne, 400 * fixedOne),
                               dice.between(0, 360 * fixedOne), dice.oneOf({-farthest, farthest})});
        case ParamType::Checkbox: return dice.between(0, 1);
        case ParamType::Popup: return dice.between(1, def.popup.itemCount);
        case ParamType::Colour: return HostColour{level(), level(), level(), level()};
        case ParamType::Point:
            return FixedPoint{randomCoordinate(dice, frame.width), randomCoordinate(dice, frame.height)};
        case ParamType::Layer: return noiseClip(dice.chance(50) ? frame : randomSize(dice), dice.between(0, 9999));
        case ParamType::Arbitrary: {
            // Starts from the flattened initial value and overwrites up to 20 bytes at random
            // places, so the length stays right while the contents may be nothing the plug-in
            // would have written.
            Bytes flat = plugin.flatten(def.arbitrary.initial);
            for (int n = dice.between(0, 20); n > 0; --n) flat[dice.between(0, int(flat.size()) - 1)] = level();
            return flat;
        }
        default: return {};
    }
}

// Unless empty, the extent holds at least one pixel and stays within the frame: at a width of 45,
// a left edge of 44 forces the right edge to 45. An empty one has neither width nor height.
HostRect randomExtent(Dice& dice, Size frame) {
    const int left = dice.between(0, frame.width - 1);
    const int top = dice.between(0, frame.height - 1);
    const bool empty = dice.chance(10);
    return {std::int16_t(left), std::int16_t(top), std::int16_t(empty ? left : dice.between(left + 1, frame.width)),
            std::int16_t(empty ? top : dice.between(top + 1, frame.height))};
}

std::ostream& operator<<(std::ostream& out, Size size) { return out << size.width << "x" << size.height; }

}  // namespace

std::shared_ptr<Clip> noiseClip(Size size, unsigned seed) {
    return std::make_shared<Clip>(clipLength, [=](int frame) {
        // Gives each frame of a clip its own noise: seed 2 uses 24 to 35, and seed 3 goes on at
        // 36.
        const Picture noise = test::noisePicture(size, seed * clipLength + frame);
        return test::pictureOf(size, [&](int x, int y) {
            const HostColour patches[] = {test::grey(255), test::grey(0), {}};
            // Rounds down to the corner of a 6 by 6 block, so x = 13 reads column 12 and the whole
            // block shares one decision. A corner whose red leaves 0, 1 or 2 when divided by 8
            // makes the block white, black or the default colour; red 10 leaves 2. Pictures of 36
            // pixels or fewer stay pure noise.
            const HostColour corner = noise.at(x / 6 * 6, y / 6 * 6);
            return corner.red % 8 < 3 && size.width * size.height > 36 ? patches[corner.red % 8] : noise.at(x, y);
        });
    });
}

// Carries no seed, so describe prints no replay hint for it. The partial extent lies strictly
// inside the picture.
Scenario Scenario::plain() {
    constexpr Size size{45, 34};
    return {.input = noiseClip(size, 0), .outputSize = size, .frame = 3, .partialExtent = {11, 8, 30, 21}};
}

Scenario Scenario::random(Plugin& plugin, unsigned seed) {
    Dice dice(seed);
    const Size size = randomSize(dice);
    Scenario scenario{.seed = seed,
                      .input = noiseClip(dice.chance(75) ? size : randomSize(dice), seed),
                      .outputSize = size,
                      .frame = dice.oneOf({0, dice.between(0, clipLength), dice.between(0, clipLength), 20'000}),
                      .options = {.quality = dice.oneOf({Quality::High, Quality::Draft}),
                                  .downsample = dice.oneOf({1, 1, 1, 2, 3, 16}),
                                  .pixelAspect = dice.oneOf<PixelAspectRatio>(
                                      {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {10, 11}, {2, 1}, {1, 7}, {0, 1}}),
                                  .timeStep = dice.chance(8) ? 0 : dice.oneOf({1, 1001})},
                      .partialExtent = randomExtent(dice, size)};

    // Many extremes at once mostly cancel each other, so some scenarios change only a few parameters.
    const int share = dice.oneOf({15, 35, 60, 100});
    for (int index = 1; index < int(plugin.params().size()); ++index) {
        const ParamDef& def = plugin.params()[index];
        // Layers have a chance of their own, so they are set often even where the share is small.
        if (!dice.chance(def.type == ParamType::Layer ? 60 : share)) continue;
        const auto change = [&](std::optional<int> keyframe) {
            // Draws a new value at each call, so the two keyframes of an animated parameter
            // usually differ.
            ParamValue value = randomValue(dice, plugin, def, size);
            if (value.index() != 0) scenario.changes.push_back({index, std::move(value), keyframe});
        };
        if (has(def.flags, ParamFlag::NotAnimated) || dice.chance(def.type == ParamType::Point ? 60 : 90)) {
            change({});
        } else {
            // The keys lie just before the first frame and just after the last, at -1 and 12, so
            // every frame of the clip falls between them.
            change(-1);
            change(clipLength);
        }
    }
    return scenario;
}

std::unique_ptr<Instance> Scenario::instantiate(Plugin& plugin) const {
    auto instance = std::make_unique<Instance>(plugin, input);
    instance->options = options;
    // Applied in list order, which is why a test can append its own change after those of a base
    // scenario.
    for (const Change& change : changes) instance->set(change.index, change.value, change.keyframe);
    return instance;
}

std::string Scenario::describe(const Plugin& plugin) const {
    std::ostringstream text;
    text << plugin.name();
    // A refusal that only a soak makes needs a soak to replay; the scenario is the first of those it runs.
    if (seed) text << " (replay with QV_SEED=" << *seed << " QV_SWEEP=" << (isSoak() ? sweepSize() : 1) << ")";
    text << ": input " << input->size() << ", output " << outputSize << ", frame " << frame << ", time step "
         << options.timeStep << ", quality " << int(options.quality) << ", downsample " << options.downsample
         << ", pixel aspect " << options.pixelAspect.numerator << "/" << options.pixelAspect.denominator
         << ", partial extent " << partialExtent.left << "," << partialExtent.top << "," << partialExtent.right << ","
         << partialExtent.bottom << ",";
    for (const auto& [index, value, keyframe] : changes) {
        // A constant change to parameter 4 prints as " --set 4=", and one with a key at frame 12
        // as " --key 12:4=". Of a layer only the size follows, so its noise can be had again only
        // through the seed.
        text << (keyframe ? " --key " + std::to_string(*keyframe) + ":" : " --set ") << index << "=";
        if (const auto* clip = std::get_if<std::shared_ptr<Clip>>(&value))
            text << (*clip)->size();
        else
            text << formatValue(plugin.params()[index], value);
    }
    return text.str();
}

}  // namespace qv::sweep
