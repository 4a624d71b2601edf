#include "platform/linux/mesa.h"

#include <GL/osmesa.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <tuple>

#include "platform/gl.h"

namespace qv::platform {
namespace {

void* osMesa = nullptr;
void* glu = nullptr;

template <class Function>
Function* lookUp(const char* name) {
    void* const address = dlsym(osMesa, name);
    return reinterpret_cast<Function*>(address ? address : dlsym(glu, name));
}

template <class Function>
struct Signature;

template <class Returned, class... Parameters>
struct Signature<Returned(Parameters...)> {
    using Result = Returned;
    template <std::size_t Index>
    using Parameter = std::tuple_element_t<Index, std::tuple<Parameters...>>;
};

/// Mesa takes the rasteriser that the environment names when the first context is made. The Viewer takes the plain one
/// whatever is named: the room the surfaces reserve was measured for it alone (the compiling one starts two threads a
/// processor, each with a stack of its own), the panel then looks the same in every environment, and a name this Mesa
/// lacks ends the first context by a signal. Besides, for a few lines on a small surface the plain rasteriser is done
/// before the compiling one has started.
///
/// Writing the environment is not safe beside a thread that reads it. So the name is written only where it differs,
/// which leaves a second plug-in nothing to write, and only before Mesa is loaded, on the thread making a surface.
void chooseThePlainRasteriser() {
    if (const char* const named = std::getenv("GALLIUM_DRIVER"); !named || std::strcmp(named, "softpipe") != 0)
        setenv("GALLIUM_DRIVER", "softpipe", 1);
    // The environment may still ask for compiled vertices, which were as safe under memory caps.
    setenv("DRAW_USE_LLVM", "false", 0);
}

}  // namespace

// Both libraries stay for the life of the process: Mesa cannot be unloaded cleanly.
bool loadMesa() {
    if (!osMesa) {
        chooseThePlainRasteriser();
        // Global, so that GLU draws through it and not through the window system's OpenGL.
        osMesa = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_GLOBAL);
    }
    if (osMesa && !glu) glu = dlopen("libGLU.so.1", RTLD_NOW);
    return glu != nullptr;
}

}  // namespace qv::platform

// Each function that the suite uses is defined here, from its name and its number of parameters, as a call of Mesa's.
#define QV_EACH_0(f, name)
#define QV_EACH_1(f, name) f(name, 0)
#define QV_EACH_2(f, name) QV_EACH_1(f, name), f(name, 1)
#define QV_EACH_3(f, name) QV_EACH_2(f, name), f(name, 2)
#define QV_EACH_4(f, name) QV_EACH_3(f, name), f(name, 3)
#define QV_EACH_5(f, name) QV_EACH_4(f, name), f(name, 4)
#define QV_EACH_6(f, name) QV_EACH_5(f, name), f(name, 5)
#define QV_EACH_7(f, name) QV_EACH_6(f, name), f(name, 6)
#define QV_PARAMETER(name, i) qv::platform::Signature<decltype(name)>::Parameter<i> argument##i
#define QV_ARGUMENT(name, i) argument##i
#define QV_FORWARD(name, count)                                                                 \
    qv::platform::Signature<decltype(name)>::Result name(QV_EACH_##count(QV_PARAMETER, name)) { \
        static auto* const function = qv::platform::lookUp<decltype(name)>(#name);              \
        return function(QV_EACH_##count(QV_ARGUMENT, name));                                    \
    }

QV_FORWARD(OSMesaCreateContextExt, 5)
QV_FORWARD(OSMesaDestroyContext, 1)
QV_FORWARD(OSMesaMakeCurrent, 5)
QV_FORWARD(OSMesaPixelStore, 2)
QV_FORWARD(glBegin, 1)
QV_FORWARD(glBitmap, 7)
QV_FORWARD(glBlendFunc, 2)
QV_FORWARD(glCallLists, 3)
QV_FORWARD(glClear, 1)
QV_FORWARD(glClearColor, 4)
QV_FORWARD(glColor3f, 3)
QV_FORWARD(glColor4f, 4)
QV_FORWARD(glDeleteLists, 2)
QV_FORWARD(glDisable, 1)
QV_FORWARD(glDrawPixels, 5)
QV_FORWARD(glEnable, 1)
QV_FORWARD(glEnd, 0)
QV_FORWARD(glEndList, 0)
QV_FORWARD(glFinish, 0)
QV_FORWARD(glFlush, 0)
QV_FORWARD(glGenLists, 1)
QV_FORWARD(glGetError, 0)
QV_FORWARD(glGetIntegerv, 2)
QV_FORWARD(glLineStipple, 2)
QV_FORWARD(glLineWidth, 1)
QV_FORWARD(glListBase, 1)
QV_FORWARD(glLoadIdentity, 0)
QV_FORWARD(glMatrixMode, 1)
QV_FORWARD(glMultMatrixf, 1)
QV_FORWARD(glNewList, 2)
QV_FORWARD(glOrtho, 6)
QV_FORWARD(glPixelStorei, 2)
QV_FORWARD(glPopAttrib, 0)
QV_FORWARD(glPopMatrix, 0)
QV_FORWARD(glPushAttrib, 1)
QV_FORWARD(glPushMatrix, 0)
QV_FORWARD(glRasterPos2f, 2)
QV_FORWARD(glRectf, 4)
QV_FORWARD(glRotatef, 4)
QV_FORWARD(glScalef, 3)
QV_FORWARD(glScissor, 4)
QV_FORWARD(glShadeModel, 1)
QV_FORWARD(glTranslatef, 3)
QV_FORWARD(glVertex2f, 2)
QV_FORWARD(glViewport, 4)
QV_FORWARD(gluDeleteQuadric, 1)
QV_FORWARD(gluDisk, 5)
QV_FORWARD(gluNewQuadric, 0)
QV_FORWARD(gluQuadricDrawStyle, 2)
QV_FORWARD(gluQuadricNormals, 2)
