#include "platform/gl_surface.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <new>

#include <gtest/gtest.h>

#include "tests/support/address_space.h"

namespace qv::test {
namespace {

using platform::GlSurface;

constexpr platform::BitmapSize viewerSize{250, 171};

/// Runs `steps` in a child, which keeps its cap to itself, and returns what the child returned: 0 when all went well.
int inChild(const std::function<int()>& steps) {
    const pid_t pid = fork();
    if (pid == 0) _exit(steps());
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The library would not say that it ran short inside a draw, so a surface must say so before the draw begins.
TEST(GlSurface, ShortOfRoomForADrawItSaysSoBeforeTheDrawBegins) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than any cap leaves";
#endif
    const int failedStep = inChild([] {
        const auto surface = GlSurface::create(nullptr, viewerSize);
        if (!surface) return 2;
        try {
            const AddressSpaceCap cap(1 << 20);
            (void)surface->makeCurrent();
            return 3;
        } catch (const std::bad_alloc&) {
        }
        if (!surface->makeCurrent()) return 4;
        surface->releaseCurrent();
        return 0;
    });
    EXPECT_EQ(failedStep, 0) << "2: no surface with room to spare; 3: a draw began short of room; "
                                "4: no draw once the room was back";
}

bool mesaIsLoaded() { return dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_NOLOAD) != nullptr; }

/// Short of the room for a context, or for the library itself, a surface cannot be made; returns 0 when it says that
/// memory is short, and makes one once the room is back.
int refusedForLackOfRoom() {
    try {
        // A third of what a context takes, and of what the library maps.
        const AddressSpaceCap cap(64 << 20);
        (void)GlSurface::create(nullptr, viewerSize);
        return 3;
    } catch (const std::bad_alloc&) {
    }
    return GlSurface::create(nullptr, viewerSize) ? 0 : 4;
}

// A surface that could not be made for lack of memory was taken for a system without OpenGL, and the Viewer drew
// nothing without a word: once the library was loaded, short of room for a context; before, short of room to load it.
TEST(GlSurface, ShortOfRoomForAContextOrItsLibraryItSaysSo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than any cap leaves";
#endif
    const char* const steps = "3: no word of the lack; 4: no surface once the room was back";
    EXPECT_EQ(inChild([] { return GlSurface::create(nullptr, viewerSize) ? refusedForLackOfRoom() : 2; }), 0)
        << "with the library loaded; 2: no surface with room to spare; " << steps;
    if (mesaIsLoaded()) GTEST_SKIP() << "an earlier test in this process has loaded the library";
    EXPECT_EQ(inChild([] { return mesaIsLoaded() ? 5 : refusedForLackOfRoom(); }), 0)
        << "before the library was loaded; " << steps;
}

}  // namespace
}  // namespace qv::test
