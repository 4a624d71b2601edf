#include "viewer/screen.h"

namespace qv {

platform::DeviceContext* windowOf(const EventRecord& event) {
    void* window = nullptr;
    if (!event.context || failed(event.drawingData((*event.context)->drawingPort, DrawingData::DeviceContext, &window)))
        return nullptr;
    return static_cast<platform::DeviceContext*>(window);
}

bool Screen::beginGl(platform::DeviceContext* window, const Rect& area) {
    if (!window) return false;
    const platform::BitmapSize size{area.x.size(), area.y.size()};
    if (size != size_) releaseGl();
    if (!surface_) {
        surface_ = platform::GlSurface::create(window, size);
        size_ = size;
        // The host has just erased the control, so any pixel of it tells the colour of its panels.
        background_ = platform::pixelColour(window, area.x.first + 10, area.y.end - 10);
    }
    return surface_ && surface_->makeCurrent();
}

void Screen::prepare(const Matrix4& view) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // A level of the attribute stack is made when it is first used, and a refused one would leave a pop unmatched.
    throwIfGlOutOfMemory();
    if (!smallFont_) smallFont_ = makeFontLists(surface_->deviceContext(), 12);
    if (!largeFont_) largeFont_ = makeFontLists(surface_->deviceContext(), 18);
    selectFont(Font::Large);

    // One unit a pixel, pixel centres on whole numbers, as the preview's rows are drawn.
    glViewport(0, 0, size_.width, size_.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-0.5, size_.width - 0.5, -0.5, size_.height - 0.5, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixf(&view.m[0][0]);

    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_LINE_STIPPLE);
    clearBackground();
}

void Screen::endGl() {
    glFlush();
    glFinish();
    // What was drawn last is rasterised only now, and a picture that lacks it is not shown.
    throwIfGlOutOfMemory();
    glPopAttrib();
    selectFontLists(0);
    surface_->releaseCurrent();
}

void Screen::abandonGl() {
    selectFontLists(0);
    surface_->releaseCurrent();
    releaseGl();
}

void Screen::clearBackground() const {
    glClearColor(float(background_.red) / 255, float(background_.green) / 255, float(background_.blue) / 255, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace qv
