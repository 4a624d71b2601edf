// A row of tabs, of which one is selected.
#pragma once

#include "viewer/box_panel.h"
#include "viewer/push_button.h"

namespace qv {

class TabButton final : public PushButton {
public:
    TabButton(std::string_view name, bool selected, int tabId) : PushButton(name, selected), tabId_(tabId) {}

    int tabId() const { return tabId_; }
    void setLabelOffset(Vec2 offset) { labelOffset_ = offset; }

    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    bool release() override;
    void draw() override;

private:
    void drawFace() override;

    int tabId_;
    Vec2 labelOffset_ = Vec2::zero;
};

class TabBox final : public BoxPanel {
public:
    using BoxPanel::BoxPanel;

    void setButtonStep(Vec2 step) { buttonStep_ = step; }
    /// Places the button one step on from the last.
    void addButton(TabButton& button);
    bool removeButton(TabButton& button) { return removeChild(&button); }
    /// It takes tab buttons only.
    bool addChild(Widget* child) override { return dynamic_cast<TabButton*>(child) && BoxPanel::addChild(child); }

    /// Turns all other tabs off.
    void select(const TabButton& button);
    TabButton* selected() const;

    void draw() override;

private:
    std::size_t buttonCount() const { return children().widgets().size(); }
    TabButton& buttonAt(std::size_t index) const { return static_cast<TabButton&>(*children().widgets()[index]); }

    Vec2 buttonStep_ = Vec2::zero;
};

}  // namespace qv
