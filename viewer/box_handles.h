// Rectangles dragged by their edges: a free box, four crop lines across a frame, and a box that stays centred.
#pragma once

#include <cstdint>

#include "platform/flags.h"
#include "viewer/handle_widget.h"

namespace qv {

/// What the pointer holds of a box. The bars cross at its centre and move it as a whole.
enum class BoxGrab : std::uint32_t { None = 0, Left = 1, Right = 2, Bottom = 4, Top = 8, BarX = 16, BarY = 32 };
template <>
inline constexpr bool isFlagSet<BoxGrab> = true;

class BoxHandle : public HandleWidget {
public:
    BoxHandle(std::string_view name, const Bounds& rect) : HandleWidget(name) { BoxHandle::setRect(rect); }

    const Bounds& rect() const { return rect_; }
    /// The edges may come in either order, and are kept inside the limits.
    virtual void setRect(const Bounds& rect);
    void setLimits(const Bounds& limits) { limits_ = limits; }

    BoxGrab grab() const { return grab_; }
    Hit setGrab(BoxGrab grab) { return hitPart(grab_, grab); }

    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    bool press(Vec2 point) override;
    bool drag(Vec2 point) override;
    void draw() override;

protected:
    struct EdgeColours {
        UiColour left, right, bottom, top;
    };

    void assignRect(const Bounds& rect);
    const Bounds& limits() const { return limits_; }

    /// Both take each edge as running from one side of `span` to the other. A crop line across the frame stops just
    /// short of the frame's right side and its tolerance, where a box's edge reaches it.
    enum class RightEnd { Reached, Short };
    BoxGrab edgesAt(Vec2 point, Vec2 tolerance, const Bounds& span, RightEnd end = RightEnd::Reached) const;
    void drawEdges(const Bounds& span, const EdgeColours& colours) const;

private:
    static constexpr float endless = std::numeric_limits<float>::infinity();

    Vec2 centre() const { return (rect_.lower() + rect_.upper()) * 0.5f; }

    Bounds rect_{};
    Bounds limits_{-endless, endless, -endless, endless};
    BoxGrab grab_ = BoxGrab::None;
    Vec2 last_ = Vec2::zero;
};

class CropBox final : public BoxHandle {
public:
    CropBox(std::string_view name, const Bounds& rect, const Bounds& frame) : BoxHandle(name, rect) { setCrop(frame); }

    /// The frame that the lines run across and stay in.
    void setCrop(const Bounds& frame) { setLimits(frame); }
    void setRect(const Bounds& rect) override;

    Hit hitTest(Vec2 point, Vec2 tolerance) override {
        return setGrab(edgesAt(point, tolerance, limits(), RightEnd::Short));
    }
    void draw() override { drawEdges(limits(), {colourCropX0, colourCropX1, colourCropY0, colourCropY1}); }
};

/// Centred on its group's origin, so that opposite edges move together.
class SizeBox final : public HandleWidget {
public:
    SizeBox(std::string_view name, Vec2 sides) : HandleWidget(name), sides_(sides) { updateExtent(); }

    Squeeze squeeze;

    Vec2 sides() const { return sides_; }
    void setSides(Vec2 sides);

    bool holdsWidth() const { return has(grab_, BoxGrab::Left | BoxGrab::Right); }
    bool holdsHeight() const { return has(grab_, BoxGrab::Bottom | BoxGrab::Top); }

    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    bool drag(Vec2 point) override;
    void draw() override;

private:
    void updateExtent() { setExtent(sides_ * -0.5f, sides_); }

    Vec2 sides_;
    BoxGrab grab_ = BoxGrab::None;
};

}  // namespace qv
