// The custom control that shows an effect's frames and lets its parameters be dragged on them.
//
// Tabbed, it has a bar of tabs above the preview and, below it, a bar that names the parameter under the pointer.
// Otherwise it is a bare area for widgets. Its coordinates are pixels from its lower left corner.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "imaging/object.h"
#include "viewer/container.h"
#include "viewer/object_group.h"
#include "viewer/param_access.h"
#include "viewer/param_control.h"
#include "viewer/preview.h"
#include "viewer/screen.h"
#include "viewer/tab_box.h"

namespace qv {

class Viewer final : public Object, public Container, public ParamAccess {
public:
    enum class Style { Bare, Tabbed };

    static constexpr int barHeight = 15;
    static constexpr std::string_view outputTabName = "Output";

    /// `paramIndex` is the parameter whose control area it fills.
    Viewer(int paramIndex, Style style);

    int paramIndex() const { return paramIndex_; }
    bool isTabbed() const { return style_ == Style::Tabbed; }

    // ---- Controls

    /// Their origins: the preview's upper left corner, from which points count; its centre; its lower left corner.
    ObjectGroup& floatObjects() { return floatObjects_; }
    ObjectGroup& centreGroup() { return centreGroup_; }
    ObjectGroup& fixedObjects() { return fixedObjects_; }

    /// `group` is one of those three, or the group of a control added before.
    ParamControl& addControl(std::unique_ptr<ParamControl> control, ObjectGroup& group);
    ParamControl& addFloatControl(std::unique_ptr<ParamControl> c) { return addControl(std::move(c), floatObjects_); }
    ParamControl& addCentreControl(std::unique_ptr<ParamControl> c) { return addControl(std::move(c), centreGroup_); }
    ParamControl& addFixedControl(std::unique_ptr<ParamControl> c) { return addControl(std::move(c), fixedObjects_); }

    ParamControl* controlForWidget(const Widget* widget) const;
    void refreshControls();
    void clearObjects();

    // ---- Tabs

    void addTabButton(std::string_view name, int tab, bool selected = false);
    /// The control's widget is then shown on that tab only.
    void addTabEntry(std::string_view tabName, std::string_view objectName, ParamControl& control);
    /// Hides or shows an entry from the next draw on. Other names are ignored.
    void setObjectShown(std::string_view objectName, bool shown);
    int currentTab() const;
    void showCurrentTab();

    // ---- Previews

    void updateOutputPreview(const InData& in, const Map8& frame);
    void updateTabPreview(const InData& in, const Map8& frame, int tab);
    PreviewImage* previewForTab(int tab) { return previews_.find(tab); }
    int previewWidth() const { return previews_.size().x; }
    int previewHeight() const { return previews_.size().y; }

    // ---- Layout and drawing

    /// Of a tabbed Viewer's window: its preview, or its row of tabs where that is wider, with a border of a pixel; and
    /// the two bars. The preview is centred in it.
    int tabbedWidth() const;
    int tabbedHeight() const { return previewHeight() + 2 + 2 * barHeight; }

    /// In the host's window, y downwards.
    const Rect& windowRect() const { return windowRect_; }
    void setWindowRect(const Rect& rect) { windowRect_ = rect; }
    void setViewMatrix(const Matrix4& matrix) { viewMatrix_ = matrix; }
    /// Of the preview when tabbed, else of the whole control.
    Vec2 size() const;

    /// Lets the pointer reach either the tabs or the widgets that may lie under them.
    void enableTabBar(bool pointerIsOnIt);

    /// Into the window of the event record it holds.
    void draw();
    /// For `ParamControl::drawLabels`. Three names fit side by side.
    void drawParamName(int index);

private:
    struct TabEntry {
        std::string tabName, objectName;
        ParamControl* control;
        bool shown = true;
    };

    int width() const { return windowRect_.x.size(); }
    int height() const { return windowRect_.y.size(); }
    /// Of the background on either side of the preview and its border, where the tabs make the window wider.
    int previewMargin() const;
    /// Rows of the surface, from the bottom. The preview and its widgets, and the tabs; they share the bevel's row.
    Interval imageRows() const { return {barHeight, height() - barHeight}; }
    Interval tabBarRows() const { return {height() - barHeight - 1, height()}; }

    void placeGroups();
    void drawTabbed();
    void drawPreview();
    void drawBottomBar();

    int paramIndex_;
    Style style_;
    Rect windowRect_;
    Matrix4 viewMatrix_;
    Vec2 labelPosition_ = Vec2::zero;
    Screen screen_;
    Previews previews_;

    ObjectGroup floatObjects_, centreGroup_, fixedObjects_, controlObjects_;
    TabBox tabBox_{"Tab Box"};
    std::list<TabButton> tabButtons_;
    std::vector<std::unique_ptr<ParamControl>> controls_;
    std::vector<TabEntry> tabEntries_;
};

}  // namespace qv
