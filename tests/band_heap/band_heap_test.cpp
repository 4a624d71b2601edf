// Plug-ins rendering while the heap is refused to every thread but the host's. This program replaces the C library's
// allocator, which the system also uses for what it makes on a thread's behalf (thread-local storage of a loaded
// library, for one), and, as the sweep's machine, claims six processors, so that every machine runs the same bands.
#include <pthread.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "standin/pipl_reader.h"
#include "tests/support/maps.h"
#include "tests/support/rig.h"
#include "tests/sweep/machine.h"

namespace {

std::atomic<bool> refusing = false, refusingAll = false;
const pthread_t hostThread = pthread_self();

/// As the C library's allocator does, a refusal sets `errno`, which the system's own callers rely on.
bool refused() {
    const bool refuse = refusingAll.load(std::memory_order_relaxed) ||
                        (refusing.load(std::memory_order_relaxed) && !pthread_equal(pthread_self(), hostThread));
    if (refuse) errno = ENOMEM;
    return refuse;
}

}  // namespace

// NOLINTBEGIN(bugprone-reserved-identifier, readability-inconsistent-declaration-parameter-name)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);

[[gnu::visibility("default")]] void* malloc(std::size_t size) { return refused() ? nullptr : __libc_malloc(size); }
[[gnu::visibility("default")]] void* calloc(std::size_t count, std::size_t size) {
    return refused() ? nullptr : __libc_calloc(count, size);
}
[[gnu::visibility("default")]] void* realloc(void* block, std::size_t size) {
    return refused() && size ? nullptr : __libc_realloc(block, size);
}
[[gnu::visibility("default")]] void* memalign(std::size_t alignment, std::size_t size) {
    return refused() ? nullptr : __libc_memalign(alignment, size);
}
[[gnu::visibility("default")]] void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return memalign(alignment, size);
}
[[gnu::visibility("default")]] int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
    *block = memalign(alignment, size);
    return *block ? 0 : ENOMEM;
}
}
// NOLINTEND(bugprone-reserved-identifier, readability-inconsistent-declaration-parameter-name)

namespace qv::test {
namespace {

/// The error code of one render at the defaults, with the heap refused to the bands.
int renderWithBandsStarved(const std::string& plugin) {
    Rig rig(plugin, noisePicture({96, 64}));
    refusing = true;
    try {
        rig.render();
        refusing = false;
        return 0;
    } catch (const standin::PluginError& error) {
        refusing = false;
        return int(error.code);
    }
}

bool renderedOrOutOfMemory(int status) {
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == int(HostError::OutOfMemory));
}

TEST(BandHeap, EveryPluginAnswersOutOfMemoryOrRendersWhenItsBandsGetNoHeap) {
    sweep::machine.processors = 6;
    for (const standin::Pipl& plugin : standin::findPlugins(standin::pluginFolder())) {
        // In a process of its own, so that an abort fails this case alone.
        EXPECT_EXIT(std::exit(renderWithBandsStarved(plugin.name)), renderedOrOutOfMemory, "") << plugin.name;
    }
}

// A run keeps its bookkeeping where it needs no heap. The system may then make no thread, since a thread's own
// blocks come from the heap, and the caller runs those bands.
TEST(BandHeap, EveryBandRunsOnceWhenNoThreadGetsHeap) {
    constexpr int processors = 6;
    const Scoped bands(Threads::processorCount, processors);
    std::array<std::atomic<int>, processors> runs{};
    refusingAll = true;
    const bool completed = Threads::run([&] { ++runs[Threads::bandIndex()]; });
    refusingAll = false;
    EXPECT_TRUE(completed);
    for (const std::atomic<int>& run : runs) EXPECT_EQ(run, 1);
}

}  // namespace
}  // namespace qv::test
