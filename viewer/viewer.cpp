/*
 * Shows previews and the handles of parameters in one window, with or without a row of tabs. Each
 * draw places the groups of widgets anew from the current sizes, then paints inside the Screen's
 * surface. With tabs it paints in bands, the picture, the bottom bar and the tab bar, each under
 * its own scissor, and walks the children twice with different groups hidden. Capturing the output
 * also sets the scale that the handles are drawn at.
 */
#include "viewer/viewer.h"

#include <algorithm>
#include <array>

namespace qv {
namespace {

constexpr GizmoPart freeGroup = GizmoPart::Move | GizmoPart::Scales | GizmoPart::Rotate;

Vec2 at(int x, int y) { return {float(x), float(y)}; }

/// 1 where the host gives no ratio.
float ratio(std::int64_t numerator, std::int64_t denominator) {
    return numerator > 0 && denominator > 0 ? float(numerator) / float(denominator) : 1;
}

/// What rows of pixels cover in Viewer coordinates, where pixel centres lie on whole numbers.
Bounds areaOf(Interval rows, int width) {
    // Rows {0, 20} at a width of 100 give x from -0.5 to 99.5 and y from -0.5 to 19.5.
    return {-0.5f, float(width) - 0.5f, float(rows.first) - 0.5f, float(rows.end) - 0.5f};
}

/// Confines drawing to some rows of the surface for a scope.
class ScissorRows {
public:
    ScissorRows(int width, Interval rows) {
        // Rows count from the bottom, as OpenGL does. Scopes must not nest, since the end of an
        // inner one turns the test off for the outer one too.
        glScissor(0, rows.first, width, rows.size());
        glEnable(GL_SCISSOR_TEST);
    }
    ScissorRows(const ScissorRows&) = delete;
    ScissorRows& operator=(const ScissorRows&) = delete;
    ~ScissorRows() { glDisable(GL_SCISSOR_TEST); }
};

/// Hides some widgets for a scope.
template <std::size_t Count>
struct Hidden {
    explicit Hidden(const std::array<Widget*, Count>& hidden) : widgets(hidden) {
        for (Widget* widget : widgets) widget->visible = false;
    }
    // Shows them whatever they were before, so it is meant for widgets that are otherwise visible.
    ~Hidden() {
        for (Widget* widget : widgets) widget->visible = true;
    }

    std::array<Widget*, Count> widgets;
};

}  // namespace

Viewer::Viewer(int paramIndex, Style style)
    : paramIndex_(paramIndex),
      style_(style),
      floatObjects_("Float Objects", GizmoPart::Move | GizmoPart::UniformScale),
      centreGroup_("Centre Group", freeGroup),
      fixedObjects_("Fixed Objects", freeGroup),
      controlObjects_("Control Objects", freeGroup) {
    for (ObjectGroup* group : {&floatObjects_, &fixedObjects_, &controlObjects_, &centreGroup_}) {
        group->showsGizmo = false;
        addChild(group);
    }
    // Without tabs the box stays unattached and gets no output button. With no button on,
    // currentTab() falls back on outputTab.
    if (!isTabbed()) return;
    tabBox_.movable = tabBox_.resizable = true;
    tabBox_.drawsBackground = tabBox_.opaque = false;
    tabBox_.setButtonStep({78, 0});
    tabBox_.attachTo(&controlObjects_);
    addTabButton(outputTabName, outputTab, true);
}

// ---- Controls

ParamControl& Viewer::addControl(std::unique_ptr<ParamControl> control, ObjectGroup& group) {
    control->setViewer(this);
    control->widget()->attachTo(&group);
    // The newest control comes first. The reference is to the control itself, not to its place in
    // the list, so later insertions leave it valid until clearObjects().
    return **controls_.insert(controls_.begin(), std::move(control));
}

ParamControl* Viewer::controlForWidget(const Widget* widget) const {
    const auto control = std::ranges::find(controls_, widget, &ParamControl::widget);
    return control == controls_.end() ? nullptr : control->get();
}

void Viewer::refreshControls() {
    for (const auto& control : controls_) control->pullFromParams();
}

void Viewer::clearObjects() {
    // The entries point at the controls, so they go first.
    tabEntries_.clear();
    controls_.clear();
    for (ObjectGroup* group : {&floatObjects_, &centreGroup_, &fixedObjects_, &controlObjects_}) group->clear();
}

// ---- Tabs

void Viewer::addTabButton(std::string_view name, int tab, bool selected) {
    TabButton& button = tabButtons_.emplace_back(name, selected, tab);
    // Wider than the step of 78, so neighbours overlap by 10: tabs span 0 to 88, 78 to 166 and so
    // on.
    button.setSize({88, barHeight});
    button.setLabelOffset({10, 5});
    button.showsLabel = true;
    tabBox_.addButton(button);
}

void Viewer::addTabEntry(std::string_view tabName, std::string_view objectName, ParamControl& control) {
    tabEntries_.push_back({std::string(tabName), std::string(objectName), &control});
}

void Viewer::setObjectShown(std::string_view objectName, bool shown) {
    // Only the first entry of that name changes, and its widget follows at the next
    // showCurrentTab().
    const auto entry = std::ranges::find(tabEntries_, objectName, &TabEntry::objectName);
    if (entry != tabEntries_.end()) entry->shown = shown;
}

int Viewer::currentTab() const { return tabBox_.selected() ? tabBox_.selected()->tabId() : outputTab; }

void Viewer::showCurrentTab() {
    const TabButton* tab = tabBox_.selected();
    if (!tab) return;
    for (const TabEntry& entry : tabEntries_)
        entry.control->widget()->visible = entry.shown && entry.tabName == tab->name();
}

void Viewer::enableTabBar(bool pointerIsOnIt) {
    controlObjects_.enabled = pointerIsOnIt;
    fixedObjects_.enabled = floatObjects_.enabled = !pointerIsOnIt;
}

// ---- Previews

void Viewer::updateOutputPreview(const InData& in, const Map8& frame) {
    const HostRect& hint = in.extentHint;
    // An Interval ends one past its last pixel: a hint from 0 to 99 becomes {0, 100}.
    const Rect rendered{{hint.left, hint.right + 1}, {hint.top, hint.bottom + 1}};
    previews_.captureOutput(frame, ratio(in.pixelAspect.numerator, in.pixelAspect.denominator), rendered);
    // Handles take the scale of the picture that they are drawn over, on each axis. The frame's pixels are those
    // that are rendered, and a parameter's are those at full resolution.
    if (!previewForTab(outputTab)) return;
    // With a frame at half resolution and a preview at half the frame's size, the scale is 0.5 x
    // 0.5 = 0.25: a point at 400 is drawn 100 pixels along.
    const Vec2 scale = previews_.scale();
    setScale({scale.x * ratio(in.downsampleX.numerator, in.downsampleX.denominator),
              scale.y * ratio(in.downsampleY.numerator, in.downsampleY.denominator)});
}

void Viewer::updateTabPreview(const InData& /*in*/, const Map8& frame, int tab) { previews_.captureTab(frame, tab); }

// ---- Drawing

Vec2 Viewer::size() const { return isTabbed() ? at(previewWidth(), previewHeight()) : at(width(), height()); }

// The 2 leaves a column on either side of the preview for the bevel.
int Viewer::tabbedWidth() const { return std::max(previewWidth(), int(tabBox_.size().x)) + 2; }

int Viewer::previewMargin() const { return std::max(width() - previewWidth() - 2, 0) / 2; }

void Viewer::draw() {
    if (!eventRecord()) return;
    screen_.draw(windowOf(*eventRecord()), windowRect_, viewMatrix_, [&] {
        placeGroups();
        isTabbed() ? drawTabbed() : drawChildren();
    });
}

void Viewer::placeGroups() {
    const int belowTabs = height() - barHeight - 1;
    controlObjects_.moveTo(at(1, belowTabs));
    if (!isTabbed()) {
        floatObjects_.moveTo(at(1, height() - 1));
        fixedObjects_.moveTo(at(1, 1));
        centreGroup_.moveTo(at(width() / 2 + 1, belowTabs / 2));
        return;
    }

    // Points count from the centre of the preview's upper left pixel, and offsets from the picture's centre, which
    // lies half the preview from there: pixel u of the frame is drawn at u x scale.
    const Vec2 upperLeft = at(previewMargin() + 1, barHeight + previewHeight());
    floatObjects_.moveTo(upperLeft);
    // With bars of 20 and a preview 200 high, the picture fills rows 21 to 220: this group starts
    // at the lowest, floatObjects_ at the highest.
    fixedObjects_.moveTo(at(previewMargin() + 1, barHeight + 1));
    centreGroup_.moveTo(upperLeft + Vec2{float(previewWidth()), -float(previewHeight())} * 0.5f);

    // Each group takes the pointer only where it is drawn, so that a handle's part under the bars stays out of reach.
    for (ObjectGroup* group : {&floatObjects_, &fixedObjects_, &centreGroup_})
        group->shownIn = areaOf(imageRows(), width());
    controlObjects_.shownIn = areaOf(tabBarRows(), width());
}

void Viewer::drawTabbed() {
    const int belowTabs = height() - barHeight - 1;
    // Before any child is drawn, as it decides which widgets are visible.
    showCurrentTab();
    {
        const ScissorRows image(width(), imageRows());
        const Hidden<1> tabs({&controlObjects_});
        drawPreview();
        // Without an output preview the handles have no scale to follow, so they are left out.
        if (previewForTab(outputTab)) drawChildren();
    }
    screen_.selectFont(Screen::Font::Small);
    drawBottomBar();
    drawBevel(at(0, barHeight), at(width() - 1, belowTabs));

    const ScissorRows topBar(width(), tabBarRows());
    const Hidden<3> handles({&floatObjects_, &fixedObjects_, &centreGroup_});
    drawChildren();
}

void Viewer::drawPreview() {
    PreviewImage* image = previewForTab(currentTab());
    if (!image) return;
    const Vec2 corner = at(previewMargin() + image->corner.x + 1, image->corner.y + barHeight + 1);
    // Held until glDrawPixels has read the rows.
    const PreviewImage::Lock pixels(*image);
    setRasterPixel(corner);
    // The rows are read without padding. At 3 bytes a pixel, a width of 101 takes 303 bytes, which
    // the default alignment of 4 would stretch to 304 and so skew the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(image->width(), image->height(), GL_BGR_EXT, GL_UNSIGNED_BYTE, pixels.row(0));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void Viewer::drawBottomBar() {
    ParamControl* control = controlForWidget(target());
    if (!control) return;
    const ScissorRows bar(width(), {0, barHeight});
    // drawParamName() moves this on after each name, so every draw starts it over.
    labelPosition_ = {12, 3};
    control->drawLabels();
}

void Viewer::drawParamName(int index) {
    if (!param(index)) return;
    drawBevel(at(1, 1), at(width() - 1, barHeight - 2));
    setColour(colourBlack);
    drawGlText(param(index)->name, labelPosition_);
    // At a width of 300 the names start at 12, 112 and 212. An index without a parameter takes up
    // no place.
    labelPosition_ += at(width() / 3, 0);
}

}  // namespace qv
