#include "platform/gl_surface.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <new>
#include <string>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

/// Caps the address space at what the process has mapped now and `room` more.
void leaveRoom(rlim_t room) {
    std::ifstream status("/proc/self/status");
    rlim_t mappedKb = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) mappedKb = std::stoull(line.substr(7));
    }
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = mappedKb * 1024 + room;
    setrlimit(RLIMIT_AS, &limit);
}

// The library would not say that it ran short inside a draw, so a surface must say so before the draw begins. In a
// child, which keeps the cap to itself; it answers with the step that went wrong.
TEST(GlSurface, ShortOfRoomForADrawItSaysSoBeforeTheDrawBegins) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than any cap leaves";
#endif
    const pid_t pid = fork();
    if (pid == 0) {
        const auto surface = platform::GlSurface::create(nullptr, {250, 171});
        if (!surface) _exit(2);
        rlimit unlimited{};
        getrlimit(RLIMIT_AS, &unlimited);
        leaveRoom(1 << 20);
        try {
            (void)surface->makeCurrent();
            _exit(3);
        } catch (const std::bad_alloc&) {
        }
        setrlimit(RLIMIT_AS, &unlimited);
        if (!surface->makeCurrent()) _exit(4);
        surface->releaseCurrent();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no surface with room to spare; 3: a draw began short of room; "
                                         "4: no draw once the room was back";
}

}  // namespace
}  // namespace qv::test
