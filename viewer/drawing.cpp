/*
 * Draws the lines, fills, bevels and text of widgets with immediate-mode OpenGL. Shapes reduce to
 * a vertex list, a GLU disk or a rectangle, and each of these asks for an out-of-memory error
 * before it draws, so a failed frame ends in an exception. Text needs a font that was made with
 * `makeFontLists` and then chosen with `selectFontLists`. That choice and the last height are
 * shared by the whole program, not kept for each context.
 */
#include "viewer/drawing.h"

#include <new>

#include "platform/gl_surface.h"

namespace qv {
namespace {

constexpr int firstCharacter = 32;
// Codes 32 to 127. Deletion frees this same count, so both must use one number.
constexpr int characterCount = 96;

FontLists currentFont = 0;
int lastFontHeight = 0;

void drawDisk(Vec2 centre, float innerRadius, float outerRadius, GLenum style) {
    // `ringCovers` rebuilds this polygon from `circleSlices`, so the two numbers have to agree.
    constexpr int slices = 180;
    // Written this way round, the test refuses NaN as well.
    if (!(outerRadius > 0)) return;
    // Asked before the quadric exists, since a throw after that would leak it.
    throwIfGlOutOfMemory();
    GLUquadric* const quadric = gluNewQuadric();
    if (!quadric) return;
    const GlFrame frame(centre);
    gluQuadricNormals(quadric, GLU_FLAT);
    gluQuadricDrawStyle(quadric, style);
    gluDisk(quadric, innerRadius, outerRadius, slices, 1);
    gluDeleteQuadric(quadric);
}

// The dark strip comes second, so it wins the pixels where the two meet, and its colour stays
// current.
void drawTwoTone(std::initializer_list<Vec2> light, std::initializer_list<Vec2> dark) {
    setColour(colourBevelLight);
    drawVertices(GL_LINE_STRIP, light);
    setColour(colourBevelDark);
    drawVertices(GL_LINE_STRIP, dark);
}

// Moves the upper right corner left by the tab's height: from (0, 0) to (100, 20) it gives (80,
// 20). A tab narrower than its height would put it beyond the left side.
Vec2 tabShoulder(Vec2 lower, Vec2 upper) { return {upper.x - (upper.y - lower.y), upper.y}; }

}  // namespace

void throwIfGlOutOfMemory() {
    // Each call returns and clears one of the flags that an implementation may keep. Without a current context some
    // return an error every time, so the number of calls is bounded.
    constexpr int mostFlags = 8;
    bool outOfMemory = false;
    for (int i = 0; i < mostFlags; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) break;
        // The loop goes on after a find, so that the remaining flags are cleared too.
        outOfMemory = outOfMemory || error == GL_OUT_OF_MEMORY;
    }
    if (outOfMemory) throw std::bad_alloc();
}

Pen::Stipple::Stipple() {
    glGetIntegerv(GL_LINE_STIPPLE_PATTERN, &pattern_);
    glGetIntegerv(GL_LINE_STIPPLE_REPEAT, &repeat_);
}

void Pen::line(Vec2 from, Vec2 to) const {
    draw([&] { drawVertices(GL_LINES, {from, to}); });
}

void Pen::rect(Vec2 corner, Vec2 opposite) const {
    draw([&] { strokeRect(corner, opposite); });
}

void Pen::circle(Vec2 centre, float radius) const {
    draw([&] { drawCircle(centre, radius); });
}

void drawVertices(GLenum primitive, std::initializer_list<Vec2> points) {
    // Has to come before `glBegin`: `glGetError` is not allowed between it and `glEnd`.
    throwIfGlOutOfMemory();
    glBegin(primitive);
    for (const Vec2 point : points) glVertex2f(point.x, point.y);
    glEnd();
}

void fillRect(Vec2 corner, Vec2 opposite) {
    throwIfGlOutOfMemory();
    glRectf(corner.x, corner.y, opposite.x, opposite.y);
}

void strokeRect(Vec2 corner, Vec2 opposite) {
    // `squareCovers` goes round in this order, and what a line covers depends on its direction, so
    // change both together.
    drawVertices(GL_LINE_LOOP, {corner, {opposite.x, corner.y}, opposite, {corner.x, opposite.y}});
}

void fillTab(Vec2 lower, Vec2 upper) {
    drawVertices(GL_POLYGON, {tabShoulder(lower, upper), {lower.x, upper.y}, lower, {upper.x, lower.y}});
}

// With equal radii the spokes that `GLU_LINE` adds have no length, and only the circle shows.
void drawCircle(Vec2 centre, float radius) { drawDisk(centre, radius, radius, GLU_LINE); }

void fillDisc(Vec2 centre, float radius) { drawDisk(centre, 0, radius, GLU_FILL); }

void drawBevel(Vec2 lower, Vec2 upper) {
    drawTwoTone({lower, {upper.x, lower.y}, upper}, {upper, {lower.x, upper.y}, lower});
}

// With the corners swapped, the light strip runs along the top and the left.
void drawBevelInverted(Vec2 lower, Vec2 upper) { drawBevel(upper, lower); }

void drawTabBevel(Vec2 lower, Vec2 upper) {
    const Vec2 shoulder = tabShoulder(lower, upper);
    drawTwoTone({shoulder, {lower.x, upper.y}, lower}, {lower, {upper.x, lower.y}, shoulder});
}

void drawDot(Vec2 centre, float radius, UiColour fill, UiColour outline) {
    setColour(fill);
    fillDisc(centre, radius);
    Pen{outline}.circle(centre, radius);
}

void drawDiamond(Vec2 centre, float halfSide, UiColour fill, UiColour outline) {
    const Vec2 corner{halfSide, halfSide};
    const GlFrame frame(centre);
    frame.rotate(45);
    setColour(fill);
    fillRect(corner * -1, corner);
    Pen{outline}.rect(corner * -1, corner);
}

FontLists makeFontLists(platform::DeviceContext* context, int height) {
    if (!context) return 0;
    lastFontHeight = height;
    const FontLists font = platform::createFontLists(context, height, firstCharacter, characterCount);
    try {
        // A list whose glyph could not be kept would hand the rasteriser a bitmap that is not there.
        throwIfGlOutOfMemory();
    } catch (const std::bad_alloc&) {
        // The caller never receives this font, so it is freed here.
        deleteFontLists(font);
        throw;
    }
    return font;
}

void deleteFontLists(FontLists font) {
    if (font) glDeleteLists(font, characterCount);
}

void selectFontLists(FontLists font) { currentFont = font; }

int fontHeight() { return lastFontHeight; }

void setRasterPixel(Vec2 position) {
    throwIfGlOutOfMemory();
    // This also latches the current colour, so set the colour before it.
    glRasterPos2f(position.x, position.y);
    // A bitmap of no pixels moves the raster position in window pixels, whatever the model-view space.
    glBitmap(0, 0, 0, 0, -0.5f, -0.5f, nullptr);
}

void drawGlText(std::string_view text, Vec2 position) {
    if (!currentFont) return;
    setRasterPixel(position);
    // Put back by hand: a pushed attribute costs the attribute stack a whole level of state, which can be refused.
    GLint base = 0;
    glGetIntegerv(GL_LIST_BASE, &base);
    // Each byte is added to the base: 'A' is 65, which calls the font's list number 33, counted
    // from 0.
    glListBase(currentFont - firstCharacter);
    glCallLists(GLsizei(text.size()), GL_UNSIGNED_BYTE, text.data());
    glListBase(GLuint(base));
}

}  // namespace qv
