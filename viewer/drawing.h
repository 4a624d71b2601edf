// The shapes and text that widgets are drawn with, in the current GL context and model-view space.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>

#include "imaging/vector.h"
#include "platform/bitmap.h"
#include "platform/gl.h"
#include "viewer/palette.h"

namespace qv {

// ---- State

/// Throws `std::bad_alloc` when OpenGL has run out of memory since it was last asked. Its state is then undefined, and
/// what it failed to make may be missing from its rasteriser: a frame drawn on would reach that. Other errors leave the
/// state as it was, and are dropped.
void throwIfGlOutOfMemory();

/// Moves, turns and scales what is drawn until the end of the scope.
class GlFrame {
public:
    explicit GlFrame(Vec2 origin = Vec2::zero) {
        glPushMatrix();
        translate(origin);
    }
    GlFrame(const GlFrame&) = delete;
    GlFrame& operator=(const GlFrame&) = delete;
    ~GlFrame() { glPopMatrix(); }

    void translate(Vec2 by) const { glTranslatef(by.x, by.y, 0); }
    void rotate(float degrees) const { glRotatef(degrees, 0, 0, 1); }
    void scale(Vec2 by) const { glScalef(by.x, by.y, 1); }
};

/// Lines two pixels wide until the end of the scope.
class BoldLines {
public:
    explicit BoldLines(bool bold = true) { glLineWidth(bold ? 2 : 1); }
    BoldLines(const BoldLines&) = delete;
    BoldLines& operator=(const BoldLines&) = delete;
    ~BoldLines() { glLineWidth(1); }
};

inline void setColour(UiColour colour) { glColor3f(colour.red, colour.green, colour.blue); }

/// Draws lines in one colour, or dashed in two: four pixels of each in turn.
struct Pen {
    UiColour colour;
    std::optional<UiColour> gaps{};

    /// `shape()` draws in the current colour. The last colour used stays current.
    template <class Shape>
    void draw(Shape&& shape) const {
        setColour(colour);
        if (!gaps) return shape();
        const Stipple stipple;
        stipple.select(dashPattern);
        shape();
        setColour(*gaps);
        stipple.select(GLushort(~dashPattern));
        shape();
    }

    void line(Vec2 from, Vec2 to) const;
    void rect(Vec2 corner, Vec2 opposite) const;
    void circle(Vec2 centre, float radius) const;

private:
    static constexpr GLushort dashPattern = 0x0F0F;

    /// Puts the stipple back at the end of the scope.
    class Stipple {
    public:
        Stipple();
        Stipple(const Stipple&) = delete;
        Stipple& operator=(const Stipple&) = delete;
        ~Stipple() { glLineStipple(repeat_, GLushort(pattern_)); }

        void select(GLushort pattern) const { glLineStipple(1, pattern); }

    private:
        GLint pattern_ = 0;
        GLint repeat_ = 0;
    };
};

// ---- In the current colour

/// One primitive, such as `GL_LINE_STRIP`, through the points.
void drawVertices(GLenum primitive, std::initializer_list<Vec2> points);

void fillRect(Vec2 corner, Vec2 opposite);
void strokeRect(Vec2 corner, Vec2 opposite);
/// A tab's right side slopes at 45 degrees.
void fillTab(Vec2 lower, Vec2 upper);
/// Both draw nothing unless the radius is positive.
void drawCircle(Vec2 centre, float radius);
void fillDisc(Vec2 centre, float radius);

// ---- In colours of their own

/// Light along the bottom and the right, so sunken; inverted, it stands out.
void drawBevel(Vec2 lower, Vec2 upper);
void drawBevelInverted(Vec2 lower, Vec2 upper);
void drawTabBevel(Vec2 lower, Vec2 upper);

void drawDot(Vec2 centre, float radius, UiColour fill, UiColour outline);
/// A square that stands on a corner.
void drawDiamond(Vec2 centre, float halfSide, UiColour fill, UiColour outline);

inline void drawDashedLine(Vec2 from, Vec2 to, UiColour a, UiColour b) { Pen{a, b}.line(from, to); }
inline void drawDashedRect(Vec2 corner, Vec2 opposite, UiColour a, UiColour b) { Pen{a, b}.rect(corner, opposite); }
inline void drawDashedCircle(Vec2 centre, float radius, UiColour a, UiColour b) { Pen{a, b}.circle(centre, radius); }

// ---- Text

/// The first display list of a font of the current GL context; 0 is no font.
using FontLists = GLuint;

FontLists makeFontLists(platform::DeviceContext* context, int height);
void deleteFontLists(FontLists font);
void selectFontLists(FontLists font);

/// The height of the font made last.
int fontHeight();

/// Where the next image or text starts: at the pixel whose centre `position` is, wherever the model-view space has
/// whole numbers. The raster position is then that pixel's lower left corner, which no rounding can move.
void setRasterPixel(Vec2 position);

/// In the current colour and font, from `position` on the baseline. Without a font, nothing.
void drawGlText(std::string_view text, Vec2 position);

}  // namespace qv
