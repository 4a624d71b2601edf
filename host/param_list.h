// Declaring an effect's parameters, one line each. Projects store them by position, so their order is for ever.
#pragma once

#include "platform/host_api.h"

namespace qv {

template <class T>
struct SliderRanges {
    struct Limits {
        T min, max;
    };
    Limits slider;  ///< what dragging reaches
    Limits valid;   ///< what may be typed
};

/// A cleared definition. The name is cut to the host's 31 characters.
ParamDef initParamDef(const char* name, ParamType type, ParamFlag flags = ParamFlag::None,
                      UiFlag uiFlags = UiFlag::None);

/// Appends parameters to the host's list. It keeps the first error and skips what follows it. Texts must be literals:
/// the host keeps the pointers.
class ParamList {
public:
    explicit ParamList(const HostCall& call) : call_(call) {}

    /// The banner, as large as the title bitmap.
    void addAboutParam(const char* name);
    void addCustomUiParam(const char* name, int uiWidth, int uiHeight);
    void beginParamGroup(const char* name, ParamFlag flags = ParamFlag::None);
    void endParamGroup(const char* name);

    void addFixedSliderParam(const char* name, float initial, const SliderRanges<float>& ranges,
                             ParamFlag flags = ParamFlag::None);
    void addSliderParam(const char* name, int initial, const SliderRanges<int>& ranges,
                        ParamFlag flags = ParamFlag::None, UiFlag uiFlags = UiFlag::None);
    /// `initial` counts from 1; every item ends in '|'.
    void addPopupParam(const char* name, int initial, const char* items, ParamFlag flags = ParamFlag::NotAnimated);
    void addCheckboxParam(const char* name, const char* label, bool initial, ParamFlag flags = ParamFlag::NotAnimated);
    void addColourParam(const char* name, HostColour initial, ParamFlag flags = ParamFlag::None);
    /// In percent of the layer's size.
    void addPointParam(const char* name, float x, float y, ParamFlag flags = ParamFlag::None);
    void addAngleParam(const char* name, float degrees, ParamFlag flags = ParamFlag::None);
    void addLayerParam(const char* name, ParamFlag flags = ParamFlag::None);

    /// For a kind of parameter that has no function above. False when it was not added.
    bool add(const ParamDef& def);
    /// Ends the declaration with `error`, unless that is none or another came first.
    void fail(HostError error);

    /// Tells the host the count and registers the custom UI; returns the first error.
    [[nodiscard]] HostError finish();

private:
    HostCall call_;
    HostError error_ = HostError::None;
    int count_ = 1;  // the input layer is the host's own
};

}  // namespace qv
