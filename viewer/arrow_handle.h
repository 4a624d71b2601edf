// A segment that can be slid aside, and the double-headed arrow that edits a length and a bias.
#pragma once

#include "viewer/handle_widget.h"

namespace qv {

class LineHandle : public HandleWidget {
public:
    LineHandle(std::string_view name, Vec2 from, Vec2 to) : HandleWidget(name) { setEnds(from, to); }

    Squeeze squeeze;
    /// Otherwise a drag moves the line with the pointer.
    bool dragsPerpendicular = true;

    Vec2 from() const { return from_; }
    Vec2 to() const { return to_; }
    void setEnds(Vec2 from, Vec2 to);

    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    bool press(Vec2 point) override;
    bool drag(Vec2 point) override;
    void draw() override;

private:
    void updateNormal() { normal_ = unitNormal(from_ - to_); }
    void updateExtent();
    static Vec2 unitNormal(Vec2 along);
    /// Signed, from the endless line through both ends.
    float distanceTo(Vec2 point) const;

    Vec2 from_{}, to_{}, normal_{}, last_{};
};

/// Lies along its group's x axis, with its centre at bias x length / 2.
class ArrowHandle final : public LineHandle {
public:
    enum class Part { None, End, Centre };

    struct Geometry {
        float tail, head, centre;  ///< along x
        float headSize = 10;
    };

    ArrowHandle(std::string_view name, float length, float bias);

    float length() const { return length_; }
    float bias() const { return bias_; }
    Part part() const { return part_; }
    Geometry geometry() const;
    void setShape(float length, float bias);

    Hit hitTest(Vec2 point, Vec2 tolerance) override;
    bool drag(Vec2 point) override;
    void draw() override;

private:
    void updateEndpoints() { setEnds({geometry().tail, 0}, {geometry().head, 0}); }

    float length_, bias_;
    Part part_ = Part::None;
};

}  // namespace qv
