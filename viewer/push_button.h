// A button that is on or off, and flips when it is pressed and released with the pointer over it.
#pragma once

#include "viewer/events.h"
#include "viewer/widget.h"

namespace qv {

class PushButton : public Widget, public Subject {
public:
    enum class Notify { No, Yes };

    PushButton(std::string_view name, bool value) : Widget(name), value_(value) {}

    /// The label is the widget's name.
    bool showsLabel = false;

    bool value() const { return value_; }
    /// Only a change is told.
    void setValue(bool value, Notify tell);

    Hit hitTest(Vec2 /*point*/, Vec2 /*tolerance*/) override { return hitIf(true); }
    bool press(Vec2 point) override;
    bool drag(Vec2 point) override;
    bool release() override;
    void draw() override;

protected:
    /// What the value would become if the pointer were released now.
    bool showsOn() const { return value_ != armed_; }
    /// Ends a press; true when the pointer was over the button.
    bool disarm();

    /// In the button's own frame.
    virtual void drawFace();
    void drawLabel(Vec2 at) const;

private:
    bool value_;
    bool armed_ = false;
};

}  // namespace qv
