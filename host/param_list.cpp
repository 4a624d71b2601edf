/*
 * Turns each parameter declaration into a cleared host definition, fills in the part its type
 * needs and sends it to the host through add. The first failure is kept in error_, after which add
 * does nothing, so callers may declare a whole list without checking. finish must come last: it
 * returns that error, or reports the count and registers the custom UI.
 */
#include "host/param_list.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "host/global_record.h"
#include "imaging/scalar.h"

namespace qv {
namespace {

Fixed toFixed(float value) { return toInt(value * fixedOne); }

SliderDef sliderOf(int initial, const SliderRanges<int>& ranges) {
    return {initial, initial, ranges.slider.min, ranges.slider.max, ranges.valid.min, ranges.valid.max};
}

void setControlSize(ParamDef& def, platform::BitmapSize size) {
    def.uiFlags |= UiFlag::CustomControl;
    def.uiWidth = static_cast<std::int16_t>(size.width);
    def.uiHeight = static_cast<std::int16_t>(size.height);
}

}  // namespace

ParamDef initParamDef(const char* name, ParamType type, ParamFlag flags, UiFlag uiFlags) {
    ParamDef def;
    // Clears the fields of all types, so whatever a caller leaves unset reaches the host as zero.
    std::memset(&def, 0, sizeof def);
    def.type = type;
    // copy writes no terminator; the cleared byte after the name provides it. A 40-character name
    // keeps its first 31.
    std::string_view(name).copy(def.name, sizeof def.name - 1);
    def.flags = flags;
    def.uiFlags = uiFlags;
    return def;
}

void ParamList::addAboutParam(const char* name) {
    ParamDef def =
        initParamDef(name, ParamType::Slider, ParamFlag::NotAnimated | ParamFlag::Supervised, UiFlag::ControlOnly);
    const GlobalRecord* global = getGlobalRecord(call_.in);
    const bool hasTitle = global && global->titleBitmap;
    // Without a global record or a loaded title the banner still gets a size, 200 by 100.
    setControlSize(def, hasTitle ? platform::bitmapSize(global->titleBitmap) : platform::BitmapSize{200, 100});
    def.slider = sliderOf(0, {.slider = {0, 2048}, .valid = {0, 2048}});
    add(def);
}

void ParamList::addCustomUiParam(const char* name, int uiWidth, int uiHeight) {
    ParamDef def = initParamDef(name, ParamType::NoData);
    setControlSize(def, {uiWidth, uiHeight});
    add(def);
}

void ParamList::beginParamGroup(const char* name, ParamFlag flags) {
    add(initParamDef(name, ParamType::GroupStart, flags));
}

void ParamList::endParamGroup(const char* name) { add(initParamDef(name, ParamType::GroupEnd)); }

void ParamList::addFixedSliderParam(const char* name, float initial, const SliderRanges<float>& ranges,
                                    ParamFlag flags) {
    ParamDef def = initParamDef(name, ParamType::FixedSlider, flags);
    def.slider = sliderOf(toFixed(initial), {.slider = {toFixed(ranges.slider.min), toFixed(ranges.slider.max)},
                                             .valid = {toFixed(ranges.valid.min), toFixed(ranges.valid.max)}});
    // A slider that reaches 100 gets 1, one that ends at 10 gets 2. This has to follow sliderOf,
    // whose result overwrites the whole slider block.
    def.slider.precision = ranges.slider.max > 10 ? 1 : 2;
    add(def);
}

void ParamList::addSliderParam(const char* name, int initial, const SliderRanges<int>& ranges, ParamFlag flags,
                               UiFlag uiFlags) {
    ParamDef def = initParamDef(name, ParamType::Slider, flags, uiFlags);
    def.slider = sliderOf(initial, ranges);
    add(def);
}

void ParamList::addPopupParam(const char* name, int initial, const char* items, ParamFlag flags) {
    ParamDef def = initParamDef(name, ParamType::Popup, flags);
    // Counts the bars, not the texts between them: "One|Two|" gives 2, while "One|Two" would give
    // only 1.
    const auto count = std::count(items, items + std::strlen(items), '|');
    def.popup = {initial, static_cast<std::int16_t>(initial), static_cast<std::int16_t>(count), items};
    add(def);
}

void ParamList::addCheckboxParam(const char* name, const char* label, bool initial, ParamFlag flags) {
    ParamDef def = initParamDef(name, ParamType::Checkbox, flags);
    def.checkbox = {.initial = initial, .label = label};
    add(def);
}

void ParamList::addColourParam(const char* name, HostColour initial, ParamFlag flags) {
    ParamDef def = initParamDef(name, ParamType::Colour, flags);
    def.colour = {initial, initial};
    add(def);
}

void ParamList::addPointParam(const char* name, float x, float y, ParamFlag flags) {
    ParamDef def = initParamDef(name, ParamType::Point, flags);
    def.point = {toFixed(x), toFixed(y), toFixed(x), toFixed(y)};
    add(def);
}

void ParamList::addAngleParam(const char* name, float degrees, ParamFlag flags) {
    ParamDef def = initParamDef(name, ParamType::Angle, flags);
    def.angle = {toFixed(degrees), toFixed(degrees)};
    add(def);
}

void ParamList::addLayerParam(const char* name, ParamFlag flags) { add(initParamDef(name, ParamType::Layer, flags)); }

bool ParamList::add(const ParamDef& def) {
    if (failed(error_)) return false;
    fail(call_.in.interaction.addParam(call_.in.effect, appendParam, &def));
    // A refused parameter is counted too, which does not matter because finish returns before it
    // uses the count.
    ++count_;
    return !failed(error_);
}

void ParamList::fail(HostError error) {
    // A stored error is never overwritten, and passing None leaves a list without errors as it
    // was.
    if (!failed(error_)) error_ = error;
}

HostError ParamList::finish() {
    if (failed(error_)) return error_;
    // Counting starts at 1 for the input layer, so three added parameters report 4.
    call_.out.paramCount = count_;
    const CustomUiInfo ui{.events = UiEvents::CompositionWindow | UiEvents::EffectWindow,
                          .composition = {.alignment = 1}};
    return call_.in.interaction.registerUi(call_.in.effect, &ui);
}

}  // namespace qv
