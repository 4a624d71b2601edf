// The geometry of an image, without its pixels.
#pragma once

#include <optional>

#include "imaging/axis.h"
#include "imaging/scalar.h"

namespace qv {

struct Point {
    int x, y;

    bool operator==(const Point&) const = default;
};

class Map {
public:
    Axis xAxis;
    Axis yAxis;

    Map() = default;
    Map(int width, int height) { setSize(width, height); }

    int width() const { return xAxis.size; }
    int height() const { return yAxis.size; }
    /// The coordinates that can be written.
    Rect extent() const { return {xAxis.extent(), yAxis.extent()}; }
    bool isCropped() const { return xAxis.isCropped() || yAxis.isCropped(); }

    /// Also opens the crop window.
    void setSize(int width, int height) {
        xAxis.setSize(width);
        yAxis.setSize(height);
    }

    /// Indices, both ends included. Returns the window's height.
    int setCrop(int x0, int x1, int y0, int y1) {
        xAxis.setCrop(x0, x1);
        return yAxis.setCrop(y0, y1);
    }
    void openCrop() { setSize(width(), height()); }

    void setEdgeModes(EdgeMode modeX, EdgeMode modeY) {
        xAxis.setEdgeMode(modeX);
        yAxis.setEdgeMode(modeY);
    }

    void setOrigin(int x, int y) {
        xAxis.origin = x;
        yAxis.origin = y;
        xAxis.originF = float(x);
        yAxis.originF = float(y);
    }

    void setOriginF(float x, float y) {
        setOrigin(floorToInt(x + 0.5f), floorToInt(y + 0.5f));
        xAxis.originF = x;
        yAxis.originF = y;
    }

    /// Puts stored pixel (0, 0) at these coordinates, for reading and for writing.
    void place(int x, int y) {
        setOrigin(x, y);
        xAxis.offset = x;
        yAxis.offset = y;
    }

    /// Sets the origin so that the map reads centred on `other`; odd differences round toward zero.
    void centreOn(const Map& other) { setOrigin((other.width() - width()) / 2, (other.height() - height()) / 2); }

    void copyAxes(const Map& other) { *this = other; }
    void copyEdgeModes(const Map& other) { setEdgeModes(other.xAxis.edgeMode, other.yAxis.edgeMode); }
    void copyPlacement(const Map& other) { place(other.xAxis.offset, other.yAxis.offset); }

    /// The stored indices that a point reads; nothing where the edge colour applies.
    std::optional<Point> resolvePoint(int x, int y) const {
        const Point index{xAxis.resolve(x), yAxis.resolve(y)};
        if (index.x == Axis::outside || index.y == Axis::outside) return std::nullopt;
        return index;
    }
};

}  // namespace qv
