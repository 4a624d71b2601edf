// The protocol between the host and a plug-in: commands, records and callbacks. Nothing else declares any of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/flags.h"

namespace qv {

// ---- Commands and results

enum class Command : std::int32_t {
    About = 0,
    GlobalSetup = 1,
    GlobalSetdown = 3,
    ParamsSetup = 4,
    SequenceSetup = 5,
    SequenceResetup = 6,
    SequenceFlatten = 7,
    SequenceSetdown = 8,
    Render = 11,
    ParamChanged = 13,
    UpdateParamsUi = 14,
    Event = 15,
    ArbitraryData = 22,
};

/// The host has further codes of its own, which a plug-in passes back unchanged.
enum class HostError : std::int32_t { None = 0, OutOfMemory = 4, StructureDamaged = 512, BadCallbackParameter = 516 };

constexpr bool failed(HostError error) { return error != HostError::None; }

enum class OutFlag : std::uint32_t {
    None = 0,
    KeepsResourcesOpen = 0x1,
    ReadsOtherFrames = 0x2,
    VariesWithTime = 0x4,
    FlattensSequence = 0x10,
    UsesExtentHint = 0x40,
    DisplayMessage = 0x100,
    CustomUi = 0x8000,
    RefreshUi = 0x20000,
    WantsUpdateParamsUi = 0x4000000,
};
template <>
inline constexpr bool isFlagSet<OutFlag> = true;

// ---- Values

/// A block of host memory. It points at the block's current address, which may change while the block is unlocked.
using Handle = void**;

/// 16.16 fixed point.
using Fixed = std::int32_t;
inline constexpr Fixed fixedOne = 65536;

struct HostColour {
    std::uint8_t alpha, red, green, blue;

    bool operator==(const HostColour&) const = default;
};

struct HostRect {
    std::int16_t left, top, right, bottom;

    bool operator==(const HostRect&) const = default;
};

/// Rows of `HostColour` pixels, top row first. A layer that is not chosen has no pixels.
struct Frame {
    void* pixels;
    std::int32_t rowBytes;
    std::int32_t width;
    std::int32_t height;
    HostRect extentHint;
};

// ---- Parameters

enum class ParamType : std::int32_t {
    Layer = 0,
    Slider = 1,
    FixedSlider = 2,
    Angle = 3,
    Checkbox = 4,
    Colour = 5,
    Point = 6,
    Popup = 7,
    NoData = 9,
    Arbitrary = 11,
    GroupStart = 13,
    GroupEnd = 14,
};

enum class ParamFlag : std::uint32_t { None = 0, NotAnimated = 2, Collapsed = 32, Supervised = 64 };
template <>
inline constexpr bool isFlagSet<ParamFlag> = true;

enum class UiFlag : std::uint32_t { None = 0, CustomControl = 2, ControlOnly = 4 };
template <>
inline constexpr bool isFlagSet<UiFlag> = true;

enum class ChangeFlag : std::uint32_t { None = 0, ValueChanged = 1 };
template <>
inline constexpr bool isFlagSet<ChangeFlag> = true;

/// Plain integers for an integer slider, `Fixed` for a fixed one.
struct SliderDef {
    std::int32_t value, initial;
    std::int32_t sliderMin, sliderMax, validMin, validMax;
    std::int16_t precision;
};

struct AngleDef {
    Fixed value, initial;
};

struct CheckboxDef {
    std::int32_t value;
    std::uint8_t initial;
    const char* label;
};

/// Values count from 1. Every item of `items` ends in '|'.
struct PopupDef {
    std::int32_t value;
    std::int16_t initial, itemCount;
    const char* items;
};

struct ColourDef {
    HostColour value, initial;
};

/// The default is in percent of the layer's size; the host hands values back in pixels.
struct PointDef {
    Fixed x, y, initialX, initialY;
};

struct ArbitraryDef {
    std::int16_t id;
    Handle value, initial;
    void* reference;
};

struct ParamDef {
    ParamType type;
    char name[32];
    ParamFlag flags;
    UiFlag uiFlags;
    ChangeFlag changeFlags;
    std::int16_t uiWidth, uiHeight;
    union {
        SliderDef slider;
        AngleDef angle;
        CheckboxDef checkbox;
        PopupDef popup;
        ColourDef colour;
        PointDef point;
        ArbitraryDef arbitrary;
        Frame layer;
    };

    /// The word that sliders, angles, checkboxes and popups all begin with.
    std::int32_t& value() { return slider.value; }
    std::int32_t value() const { return slider.value; }

    /// Asks the host to take over the value and to render again.
    void markChanged() { changeFlags |= ChangeFlag::ValueChanged; }
};

// ---- Callbacks

/// Names the effect that a command is about; only the host looks behind it.
using EffectRef = void*;

enum class PlatformData : std::int32_t { MainWindow = 0, PluginPath = 2, PluginInstance = 4 };

/// The size of the buffer that `PlatformData::PluginPath` fills, terminator included.
inline constexpr std::size_t maxPathSize = 260;

struct UtilityCallbacks {
    Handle (*newHandle)(std::size_t size);
    void* (*lockHandle)(Handle);
    void (*unlockHandle)(Handle);
    void (*disposeHandle)(Handle);
    std::size_t (*handleSize)(Handle);
    int (*print)(char* text, const char* format, ...);
    char* (*copyString)(char* to, const char* from);
    HostError (*platformData)(EffectRef, PlatformData, void* result);
};

enum class UiEvents : std::uint32_t { None = 0, CompositionWindow = 1, EffectWindow = 4 };
template <>
inline constexpr bool isFlagSet<UiEvents> = true;

struct CustomUiInfo {
    struct Area {
        std::int32_t width, height, alignment;
    };
    std::int32_t reserved;
    UiEvents events;
    Area composition, layer, preview;
};

inline constexpr std::int32_t appendParam = -1;

struct InteractionCallbacks {
    HostError (*checkoutParam)(EffectRef, std::int32_t index, std::int32_t time, std::int32_t timeStep,
                               std::uint32_t timeScale, ParamDef* result);
    HostError (*checkinParam)(EffectRef, ParamDef*);
    HostError (*addParam)(EffectRef, std::int32_t index, const ParamDef*);
    HostError (*progress)(EffectRef, std::int32_t done, std::int32_t total);
    HostError (*registerUi)(EffectRef, const CustomUiInfo*);
};

struct BasicSuite {
    HostError (*acquire)(const char* name, std::int32_t version, const void** suite);
    HostError (*release)(const char* name, std::int32_t version);
};

struct ParamUtilsSuite {
    static constexpr const char* name = "PF Param Utils Suite";
    static constexpr std::int32_t version = 1;
    /// The keyframe count of a parameter that is not animated.
    static constexpr std::int32_t noKeyframes = -1;

    HostError (*updateParamUi)(EffectRef, std::int32_t index, const ParamDef*);
    HostError (*keyframeCount)(EffectRef, std::int32_t index, std::int32_t* count);
    HostError (*checkoutKeyframe)(EffectRef, std::int32_t index, std::int32_t keyframe, std::int32_t* time,
                                  std::uint32_t* timeScale, ParamDef* result);
    HostError (*checkinKeyframe)(EffectRef, ParamDef*);
};

// ---- The records of every command

enum class Quality : std::int32_t { Draft = 0, High = 1 };

struct DownsampleFactor {
    std::int32_t numerator;
    std::uint32_t denominator;
};

struct PixelAspectRatio {
    std::int32_t numerator, denominator;
};

struct InData {
    InteractionCallbacks interaction;
    const UtilityCallbacks* utilities;
    const BasicSuite* basicSuite;
    EffectRef effect;
    Quality quality;
    std::int32_t currentTime, timeStep, totalTime;
    std::uint32_t timeScale;
    std::int32_t width, height;  ///< of the layer at full resolution
    HostRect extentHint;
    DownsampleFactor downsampleX, downsampleY;
    PixelAspectRatio pixelAspect;
    Handle globalData;
    Handle sequenceData;
};

struct OutData {
    std::uint32_t version;
    OutFlag outFlags;
    std::int32_t paramCount;
    Handle globalData;
    Handle sequenceData;
    char message[256];
};

/// The exported `main`. Parameter 0 is the input layer; `extra` is the record of the commands below.
using EntryPoint = HostError (*)(Command, InData*, OutData*, ParamDef** params, Frame* output, void* extra);

// ---- Command::ParamChanged

struct ParamChange {
    std::int32_t index;
};

// ---- Command::Event

enum class WindowType : std::int32_t { Composition = 0, Layer = 1, Effect = 2 };

/// One open window of the host. The last three fields are the plug-in's, and hold anything until it sets them.
struct EventContext {
    WindowType windowType;
    void* drawingPort;
    Handle firstViewer;
    Handle secondViewer;
    std::int32_t closed;
};

enum class EventType : std::int32_t { NewContext = 0, Click = 2, Drag = 3, Draw = 4, CloseContext = 6, KeyDown = 9 };
enum class ControlArea : std::int32_t { None = 0, Title = 1, Control = 2 };
enum class EventInFlag : std::uint32_t { None = 0, DoNotDraw = 1 };
enum class EventOutFlag : std::uint32_t { None = 0, Handled = 1 };
enum class DrawingData : std::int32_t { DeviceContext = 0 };

/// Window coordinates, y downwards.
struct WindowPoint {
    std::int16_t vertical, horizontal;
};

/// A key event fills in the position only.
struct PointerEvent {
    WindowPoint position;
    std::intptr_t reference[4];
    std::uint8_t sendDrag;
    std::uint8_t lastTime;
};

struct EventRecord {
    EventContext** context;
    EventType type;
    PointerEvent pointer;
    std::int32_t paramIndex;
    ControlArea area;
    HostRect frame;  ///< of the parameter's control, in window coordinates
    HostError (*drawingData)(void* drawingPort, DrawingData, void** result);
    EventInFlag inFlags;
    EventOutFlag outFlags;
};

// ---- Command::ArbitraryData

enum class ArbitrarySelector : std::int32_t {
    New = 0,          ///< fills `*result`
    Dispose = 1,      ///< `value`
    Copy = 2,         ///< `value` into `*result`
    FlatSize = 3,     ///< fills `*size`
    Flatten = 4,      ///< `value` into `buffer`
    Unflatten = 5,    ///< `buffer` into `*result`
    Interpolate = 6,  ///< from `value` to `other` by `fraction`, into `*result`
    Compare = 7,      ///< `value` with `other`, into `*comparison`
    PrintSize = 8,    ///< fills `*size`
    Print = 9,
    Scan = 10,
};

enum class Comparison : std::int32_t { Equal = 0, NotEqual = 3 };

struct ArbitraryRequest {
    ArbitrarySelector selector;
    void* reference;
    Handle value, other;
    Handle* result;
    std::uint32_t* size;
    void* buffer;
    std::uint32_t bufferSize;
    double fraction;
    Comparison* comparison;
};

// ---- The plug-in's view

/// The arguments that every command comes with.
struct HostCall {
    InData& in;
    OutData& out;
    ParamDef** params = nullptr;
    Frame* output = nullptr;
};

}  // namespace qv
