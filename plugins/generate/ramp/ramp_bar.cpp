#include "plugins/generate/ramp/ramp_bar.h"

namespace qv::ramp {
namespace {

/// From either end of the bar to that of the ramp.
constexpr float inset = 9;
constexpr float pickingDistance = 10;
/// From a marker's tip to either corner of its base, along the ramp.
constexpr float markerHalfWidth = 5;
constexpr float gridSpacing = 15;
/// Between the colours that approximate a smooth segment.
constexpr float sampleSpacing = 15;

/// Visits `first`, `first + step` and so on, short of `end`.
template <class Visit>
void forEachStep(float first, float end, float step, Visit visit) {
    for (int k = 0; first + float(k) * step < end; ++k) visit(first + float(k) * step);
}

}  // namespace

void RampBar::setRamp(ColourRamp* ramp) {
    if (std::exchange(ramp_, ramp) == ramp) return;
    activeKey_ = noKey;
    inDropZone_ = false;
    invalidate();
}

void RampBar::setPicker(ColourPicker* picker) {
    disconnect(picker_);
    picker_ = picker;
    connect(picker_);
}

// ---- Geometry

float RampBar::rampLength() const { return toScreen(size()).x - 2 * inset; }

Vec2 RampBar::at(float t, float across) const { return {inset + t * rampLength(), across}; }

float RampBar::pointerPosition() const { return (pointer_.x - inset) / rampLength(); }

bool RampBar::pointerIsIn(Lane lane, float reach) const {
    return pointer_.x >= inset - reach && pointer_.x <= inset + rampLength() + reach && pointer_.y >= lane.from &&
           pointer_.y <= lane.to;
}

// ---- The pointer

Hit RampBar::hitTest(Vec2 point, Vec2 /*tolerance*/) {
    follow(point);
    hitKey_ = noKey;
    inDropZone_ = pointerIsIn(dropZone());
    // An end key's marker reaches beyond the ramp, where no inner key can lie, so it can always be taken there.
    if (!pointerIsIn(track(), markerHalfWidth)) return inDropZone_ ? hitIf(true) : hitBlocked;
    if (ramp_) hitKey_ = ramp_->findKeyNear(pointerPosition(), pickingDistance / rampLength());
    return hitIf(hitKey_ != noKey);
}

bool RampBar::press(Vec2 point) {
    follow(point);
    activeKey_ = hitKey_;
    if (ramp_ && hitKey_ == noKey && pointerIsIn(dropZone())) {
        inDropZone_ = true;
        activeKey_ = ramp_->insertKey(ramp_->evaluate(pointerPosition()), pointerPosition());
        if (activeKey_ != noKey) report(keyInserted);
    }
    if (picker_ && isKey(activeKey_)) picker_->setColour(ramp_->shownColour(activeKey_), ColourPicker::Notify::No);
    return HandleWidget::press(point);
}

bool RampBar::drag(Vec2 point) {
    follow(point);
    if (!isKey(activeKey_)) return false;
    activeKey_ = ramp_->moveKey(activeKey_, pointerPosition());
    inDropZone_ = pointerIsIn(dropZone());
    return reportChange();
}

bool RampBar::release() {
    if (inDropZone_ && isKey(activeKey_)) {
        ramp_->deleteKey(activeKey_);
        inDropZone_ = false;
        activeKey_ = hoverKey_ = noKey;
        report(keyRemoved);
    }
    return HandleWidget::release();
}

bool RampBar::activate(Vec2 point) {
    follow(point);
    inDropZone_ = pointerIsIn(dropZone());
    // In the drop zone, the marker of the key to be follows the pointer.
    if (std::exchange(hoverKey_, hitKey_) != hitKey_ || inDropZone_) invalidate();
    return Widget::activate(point);
}

bool RampBar::deactivate() {
    hoverKey_ = noKey;
    inDropZone_ = false;
    return Widget::deactivate();
}

void RampBar::notify(const UiEvent& event, Subject* subject) {
    if (subject != picker_ || event.kind == UiEventKind::Pressed || !isKey(activeKey_)) return;
    ramp_->setKeyColour(activeKey_, picker_->currentColour());
    if (event.kind != UiEventKind::Changing) report(UiEventKind::ValueSet);
}

// ---- Drawing

void RampBar::draw() {
    const GlFrame frame(position());
    drawBevelInverted(Vec2::zero, size());
    if (chequered) drawBacking();
    if (ramp_) drawShadedRamp();
    for (const Lane lane : {strip(), track()}) drawBevel(toScreen(at(0, lane.from)), toScreen(at(1, lane.to)));
    if (ramp_) drawMarkers();
}

void RampBar::drawBacking() const {
    const Vec2 corner = toScreen(at(0, strip().from));
    const Vec2 area = toScreen(at(1, strip().to)) - corner;
    const GlFrame frame(corner);
    setColour(colourBlack);
    fillRect(Vec2::zero, area);

    const BoldLines bold;
    const Pen grid{colourWhite};
    const auto margin = [](float length) { return std::trunc(std::fmod(length, gridSpacing) / 2); };
    forEachStep(margin(area.x), area.x, gridSpacing, [&](float x) { grid.line({x, 0}, {x, area.y}); });
    forEachStep(margin(area.y), area.y, gridSpacing, [&](float y) { grid.line({0, y}, {area.x, y}); });
}

void RampBar::drawShadedRamp() const {
    if (chequered) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    {
        const ShadedStrip shaded;
        const auto addEdge = [&](float t, const RampColour& colour) {
            shaded.addEdge(colour, toScreen(at(t, strip().from)), toScreen(at(t, strip().to)));
        };
        const int last = ramp_->count() - 1;
        const float step = ramp_->smooth ? sampleSpacing / rampLength() : 1;
        for (int index = 0; index < last; ++index) {
            const RampKey& key = ramp_->key(index);
            forEachStep(key.position, key.end, step, [&](float t) { addEdge(t, key.evaluateSmooth(t)); });
        }
        addEdge(1, ramp_->shownColour(last));
    }
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
}

/// The markers that matter most come last, on top of the others. Inner keys may lie on an end key, but the end key's
/// outer half, beyond the ramp, stays its own.
void RampBar::drawMarkers() const {
    const auto lookOf = [&](int index) { return index == hoverKey_ ? Look::Raised : Look::Sunken; };
    for (int index = 0; index < ramp_->count(); ++index) {
        if (index != activeKey_ && index != hoverKey_) drawKey(index, track().from, Look::Sunken);
    }
    if (isKey(hoverKey_) && hoverKey_ != activeKey_)
        drawKey(hoverKey_, track().from, Look::Raised);
    else if (isHighlighted() && inDropZone_)
        drawMarker(pointer_, ramp_->evaluate(pointerPosition()), Look::Raised);
    if (isKey(activeKey_)) drawKey(activeKey_, isPressed() && inDropZone_ ? pointer_.y : track().from, Look::Selected);

    const int last = ramp_->count() - 1;
    for (const auto& [index, outside] : {std::pair{0, Part::Before}, std::pair{last, Part::After}}) {
        if (index == activeKey_) continue;
        drawMarker(at(ramp_->key(index).position, track().from), ramp_->shownColour(index), lookOf(index), outside);
    }
}

void RampBar::drawKey(int index, float across, Look look) const {
    const Vec2 tip = at(ramp_->key(index).position, across);
    drawMarker(tip, ramp_->shownColour(index), look);
    if (labelsKeys) drawLabel(ramp_->slotOf(index), tip);
}

void RampBar::drawMarker(Vec2 tip, const RampColour& colour, Look look, Part part) const {
    const GlFrame frame(toScreen(tip));
    const Vec2 middle = toScreen({0, 20});
    const Vec2 left = part == Part::After ? middle : toScreen({-markerHalfWidth, 20});
    const Vec2 right = part == Part::Before ? middle : toScreen({markerHalfWidth, 20});
    setColour(withoutAlpha(colour));
    drawVertices(GL_TRIANGLES, {left, Vec2::zero, right});

    const auto edgeColour = [&](Look litWhen) {
        return look == Look::Selected ? colourWhite : look == litWhen ? colourBevelLight : colourBevelDark;
    };
    const BoldLines bold(look == Look::Selected);
    Pen{edgeColour(Look::Raised)}.line(right, left);
    setColour(edgeColour(Look::Sunken));
    if (part == Part::Whole) {
        drawVertices(GL_LINE_STRIP, {left, Vec2::zero, right});
    } else {
        drawVertices(GL_LINE_STRIP, {part == Part::Before ? left : right, Vec2::zero});
    }
}

/// Inner keys are numbered by slot, so a key keeps its number when it passes another.
void RampBar::drawLabel(int slot, Vec2 tip) const {
    struct Label {
        std::string text;
        float lyingOffset;
        Vec2 uprightOffset;
    };
    if (slot <= ColourRamp::endSlot && !labelsEndKeys) return;
    const auto font = float(fontHeight());
    const Label label = slot == ColourRamp::startSlot ? Label{"Min", 4, {-40, 5}}
                        : slot == ColourRamp::endSlot ? Label{"Max", -(1.5f * font + 4), {-40, -15}}
                                                      : Label{std::to_string(slot - 1), -0.25f * font, {-20, -10}};
    const bool lying = orientation_ == Orientation::Horizontal;
    Vec2 origin = toScreen(toScreen(tip) + (lying ? Vec2{label.lyingOffset, -(font + 4)} : label.uprightOffset));
    // Near either end of the ramp the label would cross the strip's frame, so it is kept inside, shadow and all. It is
    // held along the ramp, and `toScreen`, which only swaps the axes of an upright bar, also takes it back. A character
    // is taken to be half as wide as the font is high.
    const float length = lying ? float(label.text.size()) * 0.5f * font : font;
    origin.x = std::clamp(origin.x, inset + 2, std::max(inset + rampLength() - length - 1, inset + 2));
    origin = toScreen(origin);
    setColour(colourBevelDark);
    drawGlText(label.text, origin - Vec2::one);
    setColour(colourBevelLight);
    drawGlText(label.text, origin);
}

}  // namespace qv::ramp
