/*
 * Joins each shape's placement to that of its parent, so that a shape maps pixels to its local
 * space and back without walking up the tree. Placing or adopting a shape passes the new matrices
 * down to all its descendants and derives each feather afresh. Softness multiplies the feather
 * that it finds, so it has to follow the last placement, and a second call adds to the first.
 */
#include "plugins/tools/wipe/shape.h"

namespace qv::wipe {

void Shape::place(const Placement& placement) {
    placement_ = placement;
    localToParent_ = Matrix3()
                         .scale(placement.scale.x, placement.scale.y)
                         .rotate(placement.angle)
                         .translate(placement.translation.x, placement.translation.y);
    parentToLocal_ = localToParent_.inverted();
    flattened_ = localToParent_.isSingular();
    updateMatrices();
}

void Shape::updateMatrices() {
    localToPixel_ = localToParent_.multiply(parentToPixel_);
    pixelToLocal_ = pixelToParent_.multiply(parentToLocal_);

    // How fast each local coordinate changes over the picture, times the diagonal of a pixel.
    const auto& t = pixelToLocal_.m;
    // An axis scaled to 100 pixels per unit changes by 0.01 a pixel, which makes its feather about
    // 0.014.
    feather_ = Vec2{Vec2{t[0][0], t[1][0]}.length(), Vec2{t[0][1], t[1][1]}.length()} * 1.414f;

    for (const ShapePtr& child : children_) passPlacementTo(*child);
}

void Shape::passPlacementTo(Shape& child) const {
    child.parentToPixel_ = localToPixel_;
    child.pixelToParent_ = pixelToLocal_;
    child.updateMatrices();
}

void Shape::adopt(ShapePtr child) { passPlacementTo(*children_.emplace_back(std::move(child))); }

void Shape::setFlag(bool soft) {
    soft_ = soft;
    for (const ShapePtr& child : children_) child->setFlag(soft);
}

void Shape::setSoftness(float softness) {
    const auto widened = [&](float width, float scale) {
        return std::min(width * (softness * scale * 0.1f + 1), 1.0f);
    };
    feather_ = {widened(feather_.x, placement_.scale.x), widened(feather_.y, placement_.scale.y)};
    for (const ShapePtr& child : children_) child->setSoftness(softness);
}

}  // namespace qv::wipe
