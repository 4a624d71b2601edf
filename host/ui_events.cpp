#include "host/ui_events.h"

#include "host/about_box.h"
#include "host/context_viewers.h"
#include "host/effect.h"
#include "host/global_record.h"
#include "host/sequence_record.h"
#include "viewer/viewer.h"

namespace qv {
namespace {

bool isInControl(const EventRecord& event) {
    return event.inFlags != EventInFlag::DoNotDraw && event.area == ControlArea::Control;
}

Rect frameOf(const EventRecord& event) {
    return {{event.frame.left, event.frame.right}, {event.frame.top, event.frame.bottom}};
}

/// Where something of `size` starts in the middle of `room`; at its start when it does not fit.
int centredIn(Interval room, int size) { return room.first + std::max(room.size() / 2 - size / 2, 0); }

void drawBanner(const InData& in, const EventRecord& event) {
    const GlobalRecord* global = getGlobalRecord(in);
    platform::DeviceContext* window = global && global->titleBitmap ? windowOf(event) : nullptr;
    if (!window) return;
    const auto [width, height] = platform::bitmapSize(global->titleBitmap);
    const Rect frame = frameOf(event);
    platform::drawBitmap(window, centredIn(frame.x, width), centredIn(frame.y, height), global->titleBitmap);
}

/// A tabbed Viewer is as large as its preview, with a border of one pixel and its two bars, and as wide as its tabs.
/// Its scale is that of its preview, which it takes when the preview is made.
void layoutViewer(Viewer& viewer, Rect frame) {
    if (viewer.isTabbed()) {
        const int width = viewer.tabbedWidth();
        frame = {Interval{0, width}.shifted(centredIn(frame.x, width)),
                 Interval{0, viewer.tabbedHeight()}.shifted(frame.y.first)};
    }
    viewer.setWindowRect(frame);
    viewer.setViewMatrix(Matrix4::identity);
}

/// The Viewer of the event's parameter, laid out and holding the event's records; null when there is none.
Viewer* preparedViewer(const HostCall& call, EventRecord& event) {
    const SequenceRecord* record = getSequenceRecord(call.in);
    Viewer* viewer = record ? record->viewerForParam(call.in, event.paramIndex) : nullptr;
    if (!viewer) return nullptr;
    viewer->setHostRecords(call, &event);
    layoutViewer(*viewer, frameOf(event));
    return viewer;
}

void drawUiEvent(const HostCall& call, EventRecord& event) {
    if (!isInControl(event)) return;
    if (event.paramIndex == bannerParam) {
        drawBanner(call.in, event);
    } else {
        Viewer* viewer = preparedViewer(call, event);
        if (!viewer) return;
        viewer->refreshControls();
        viewer->draw();
    }
    event.outFlags = EventOutFlag::Handled;
}

void routePointerEvent(const HostCall& call, EventRecord& event, UiEventKind kind) {
    const auto [y, x] = event.pointer.position;
    event.pointer.reference[0] = x;
    event.pointer.reference[1] = y;
    if (!isInControl(event)) return;
    if (event.paramIndex == bannerParam && kind == UiEventKind::ButtonDown) {
        showAbout(call, theEffectInfo());
        return;
    }
    Viewer* viewer = preparedViewer(call, event);
    if (!viewer) return;

    const Rect& frame = viewer->windowRect();
    viewer->enableTabBar(viewer->isTabbed() && y - frame.y.first < Viewer::barHeight);
    // The Viewer's rows count up from its bottom row, which is the last row of its frame.
    if (viewer->deliverEvent(UiEvent(kind, Vec2{float(x - frame.x.first), float(frame.y.end - 1 - y)}))) {
        if (kind == UiEventKind::ButtonUp) viewer->refreshControls();
        viewer->draw();
    }
    event.pointer.sendDrag = kind == UiEventKind::ButtonDown;
    event.outFlags = EventOutFlag::Handled;
}

void clickUiEvent(const HostCall& call, EventRecord& event) {
    event.pointer.reference[2] = 0;
    routePointerEvent(call, event, event.pointer.lastTime ? UiEventKind::ButtonUp : UiEventKind::ButtonDown);
}

void dragUiEvent(const HostCall& call, EventRecord& event) {
    event.pointer.reference[2] = 1;
    routePointerEvent(call, event, event.pointer.lastTime ? UiEventKind::ButtonUp : UiEventKind::PointerMoved);
}

void keyUiEvent(const HostCall& call, EventRecord& event) { routePointerEvent(call, event, UiEventKind::PointerMoved); }

}  // namespace

HostError dispatchUiEvent(const HostCall& call, EventRecord& event) {
    if (!event.context || (*event.context)->windowType != WindowType::Effect) return HostError::None;
    switch (event.type) {
        case EventType::NewContext: openContext(call.in, event); return HostError::None;
        case EventType::CloseContext: closeContext(call.in, **event.context); return HostError::None;
        default: attendContext(call.in, event);
    }
    switch (event.type) {
        case EventType::Click: clickUiEvent(call, event); break;
        case EventType::Drag: dragUiEvent(call, event); break;
        case EventType::Draw: drawUiEvent(call, event); break;
        case EventType::KeyDown: keyUiEvent(call, event); break;
        default: break;
    }
    return HostError::None;
}

}  // namespace qv
