// OpenGL 1.1 and GLU. Their functions may be called only while a `GlSurface` is current.
#pragma once

#ifdef _WIN32
// With these three the GL headers do without <windows.h>, whose macros would spread to every widget.
#ifndef APIENTRY
#define APIENTRY __stdcall
#define CALLBACK __stdcall
#define WINGDIAPI __declspec(dllimport)
#endif
#endif

#include <GL/gl.h>
#include <GL/glu.h>
