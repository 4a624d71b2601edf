// The ordinary heap as a plug-in sees it. This program replaces `operator new`, and the calls of the C library that
// allocate for a plug-in (`fopen`, `pthread_create`), and treats the calls made for plug-ins specially.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace qv::sweep {

struct HeapPolicy {
    /// Asked before each allocation, on any thread; true refuses it.
    std::function<bool()> refuse;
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
