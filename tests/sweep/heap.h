// The ordinary heap as a plug-in sees it. This program replaces `operator new`, and the calls of the C library that
// allocate for a plug-in (`fopen`, `pthread_create`; `malloc` and its kin where no sanitizer owns them), and treats the
// calls made for plug-ins specially.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace qv::sweep {

struct HeapPolicy {
    /// Asked before each allocation, on any thread; true refuses it.
    std::function<bool()> refuse;
    /// Asked, with its size, before each allocation from the C library's heap that a library loaded for the plug-ins
    /// makes, such as OpenGL, where no sanitizer owns that heap. Such a library checks only some of its allocations,
    /// so refusing them one by one would end the program inside it.
    std::function<bool(std::size_t)> refuseForLibrary;
    /// What new blocks are filled with.
    std::optional<std::uint8_t> fill;
    /// Keeps a list of the live blocks. Its lock orders the threads, which can hide a race from ThreadSanitizer.
    bool track = false;
    std::size_t largestBlock = std::size_t{256} << 20;
};

HeapPolicy& heapPolicy();

/// How many tracked blocks have not been freed.
std::size_t liveHeapBlocks();

}  // namespace qv::sweep
