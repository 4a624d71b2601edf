/*
 * Plays the host's part for a plug-in's custom controls, on a canvas instead of a screen window.
 * The constructor lays the controls out, opens the context and shows a frame; from then on
 * gestures become event records that go through `send`. When an event changes parameters, the
 * plug-in is told of each, then the frame is rendered and the controls are drawn again. A drag
 * spans several calls: `press` notes which control asked for it, and the later steps go to that
 * control.
 */
#include "standin/effect_window.h"

#include <algorithm>
#include <cstring>

namespace qv::standin {
namespace {

constexpr int margin = 6;

// The plug-in calls this through the event record. `drawingPort` must be the canvas that the
// constructor put into the context; no other kind of data is given out.
HostError drawingData(void* drawingPort, DrawingData what, void** result) {
    if (what != DrawingData::DeviceContext) return HostError::BadCallbackParameter;
    *result = static_cast<platform::Canvas*>(drawingPort)->deviceContext();
    return HostError::None;
}

}  // namespace

Picture toPicture(const platform::Screenshot& screenshot) {
    Picture picture({screenshot.size.width, screenshot.size.height});
    auto pixel = screenshot.pixels.begin();
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x, ++pixel)
            picture.at(x, y) = {255, pixel->red, pixel->green, pixel->blue};
    }
    return picture;
}

EffectWindow::EffectWindow(Instance& instance, int frame) : instance_(instance), frame_(frame) {
    // Must come first, since the canvas takes its size from the layout.
    layOut();
    canvas_ = platform::Canvas::create({size_.width, size_.height});

    // A host promises nothing about the plug-in's own words of a new context.
    std::memset(&context_, 0xA5, sizeof context_);
    context_.windowType = WindowType::Effect;
    context_.drawingPort = canvas_.get();
    // A constructor that throws runs no destructor, so a context that the plug-in has opened must
    // be closed here.
    try {
        EventRecord opening = eventFor(EventType::NewContext);
        send(opening);
        showFrame(frame);
    } catch (...) {
        // Binding arbitrary data can fail before the plug-in has heard of the context and marked it as open.
        if (context_.closed == 0) close();
        throw;
    }
}

void EffectWindow::close() noexcept {
    // After `abandon` the plug-in hears nothing.
    if (!open_) return;
    // Without parameters, so that closing needs no memory.
    EventRecord closing = eventFor(EventType::CloseContext);
    try {
        instance_.plugin().send(Command::Event, &closing);
    } catch (const std::exception&) {
        // A host has nobody left to tell.
    }
}

void EffectWindow::layOut() {
    const std::vector<ParamDef>& params = instance_.plugin().params();
    // Needs at least one parameter, as an empty list has no widest. The height starts as the top
    // margin and then serves as the place for the next control: heights of 40 and 30 give tops of
    // 6 and 52, and a window 88 high.
    size_ = {std::ranges::max(params, {}, &ParamDef::uiWidth).uiWidth + 2 * margin, margin};
    // Index 0 gets no frame, which lets 0 stand for "no control" in `controlAt`, `eventFor` and
    // `dragged_`.
    for (int index = 1; index < int(params.size()); ++index) {
        const ParamDef& param = params[index];
        if (!has(param.uiFlags, UiFlag::CustomControl)) continue;
        const auto left = std::int16_t((size_.width - param.uiWidth) / 2);
        const auto top = std::int16_t(size_.height);
        frames_[index] = {left, top, std::int16_t(left + param.uiWidth), std::int16_t(top + param.uiHeight)};
        size_.height += param.uiHeight + margin;
    }
}

int EffectWindow::controlAt(Position at) const {
    for (const auto& [index, frame] : frames_) {
        // Right and bottom edges are outside the control.
        if (at.x >= frame.left && at.x < frame.right && at.y >= frame.top && at.y < frame.bottom) return index;
    }
    return 0;
}

// The record points into this object, so it must not outlive the window. An index without a custom
// control throws, from `frameOf`.
EventRecord EffectWindow::eventFor(EventType type, int paramIndex, Position at) {
    return {.context = &contextPointer_,
            .type = type,
            .pointer = {.position = {.vertical = std::int16_t(at.y), .horizontal = std::int16_t(at.x)}},
            .paramIndex = paramIndex,
            .area = paramIndex ? ControlArea::Control : ControlArea::None,
            .frame = paramIndex ? frameOf(paramIndex) : HostRect{},
            .drawingData = drawingData};
}

std::set<int> EffectWindow::send(EventRecord& event) {
    const std::vector<int> changed = instance_.send(Command::Event, frame_, &event).changed;
    // Changes that the plug-in makes while it handles these calls are not followed up or returned.
    for (const int index : changed) {
        ParamChange change{index};
        instance_.send(Command::ParamChanged, frame_, &change);
    }
    // One render serves all the changes of an event.
    if (!changed.empty()) showFrame(frame_);
    return {changed.begin(), changed.end()};
}

void EffectWindow::showFrame(int frame) {
    // Set before rendering, so that the draw events carry the new frame too.
    frame_ = frame;
    instance_.render(frame);
    redraw();
}

void EffectWindow::redraw() {
    platform::fillArea(canvas_->deviceContext(), 0, 0, {size_.width, size_.height}, background);
    for (const auto& [index, frame] : frames_) {
        EventRecord event = eventFor(EventType::Draw, index);
        // Goes to the instance directly: through `send`, a change made while drawing would start
        // another redraw from within this one.
        instance_.send(Command::Event, frame_, &event);
    }
}

/// The protocol has no event for a pointer that merely moves; a key event tells where it is.
std::set<int> EffectWindow::hover(Position at) {
    EventRecord event = eventFor(EventType::KeyDown, controlAt(at), at);
    return send(event);
}

std::set<int> EffectWindow::press(Position at) {
    EventRecord event = eventFor(EventType::Click, controlAt(at), at);
    std::set<int> changed = send(event);
    // Read only after `send`, because the plug-in asks for the drag by setting the flag in the
    // record. A press that is not answered so ends any earlier drag.
    dragged_ = event.pointer.sendDrag ? event.paramIndex : 0;
    return changed;
}

std::set<int> EffectWindow::continueDrag(Position at, bool lastTime) {
    if (!dragged_) return {};
    // Goes to the control that was pressed, even when the pointer has left its frame.
    EventRecord event = eventFor(EventType::Drag, dragged_, at);
    event.pointer.lastTime = lastTime;
    // Cleared before sending, so that the drag is over even if `send` throws.
    if (lastTime) dragged_ = 0;
    return send(event);
}

std::set<int> EffectWindow::moveTo(Position at) { return continueDrag(at, false); }

std::set<int> EffectWindow::release(Position at) { return continueDrag(at, true); }

std::set<int> EffectWindow::drag(Position from, Position to) {
    std::set<int> changed = press(from);
    // Without movement there is no move event, so a click is a press and a release.
    if (to.x != from.x || to.y != from.y) changed.merge(moveTo(to));
    changed.merge(release(to));
    return changed;
}

}  // namespace qv::standin
