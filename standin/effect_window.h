// The host's effect window, reduced to the custom controls: one below the other, in the order of their parameters.
#pragma once

#include <map>
#include <set>

#include "platform/host_window.h"
#include "standin/instance.h"

namespace qv::standin {

/// In pixels of the window's picture.
struct Position {
    int x, y;
};

Picture toPicture(const platform::Screenshot& screenshot);

/// One event context, open for the life of the object, which must end before the instance's.
class EffectWindow {
public:
    static constexpr platform::Rgb8 background{180, 180, 180};

    /// Opens the context and shows `frame`.
    explicit EffectWindow(Instance& instance, int frame = 0);
    EffectWindow(const EffectWindow&) = delete;
    EffectWindow& operator=(const EffectWindow&) = delete;
    ~EffectWindow() { close(); }

    Size size() const { return size_; }
    /// The area of a parameter's control.
    HostRect frameOf(int paramIndex) const { return frames_.at(paramIndex); }
    Picture picture() const { return toPicture(canvas_->screenshot()); }

    /// Renders the frame, then redraws.
    void showFrame(int frame);
    /// Erases the window and has every control drawn.
    void redraw();

    // Each gesture returns the parameters that it changed. After every change the host renders and redraws.

    std::set<int> hover(Position at);
    std::set<int> click(Position at) { return drag(at, at); }
    /// A press, one move and a release.
    std::set<int> drag(Position from, Position to);

    /// The steps of a drag. Unless the press was on a control that asked for them, the other two do nothing.
    std::set<int> press(Position at);
    std::set<int> moveTo(Position at);
    std::set<int> release(Position at);

    /// Sends any event of this context. The record comes back as the plug-in left it.
    std::set<int> send(EventRecord& event);
    /// A record for the control of a parameter, or with index 0 for none.
    EventRecord eventFor(EventType type, int paramIndex = 0, Position at = {});

    /// Forgets the context without telling the plug-in, as a host that is quitting may.
    void abandon() { open_ = false; }

private:
    void layOut();
    void close() noexcept;
    int controlAt(Position at) const;
    std::set<int> continueDrag(Position at, bool lastTime);

    Instance& instance_;
    int frame_;
    Size size_{};
    std::map<int, HostRect> frames_;
    std::unique_ptr<platform::Canvas> canvas_;
    EventContext context_{};
    EventContext* contextPointer_ = &context_;
    bool open_ = true;
    int dragged_ = 0;  // the parameter whose control asked for drag events
};

}  // namespace qv::standin
