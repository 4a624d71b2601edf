// The memory of the picture writer that the host carries. It does not check what it is given and would go on through a
// null buffer, so a refusal must not return to it: it throws, and the blocks that the writer held are freed here.
#pragma once

#include <cstddef>

namespace qv::standin {

/// While one exists, it owns every block that the writer takes, and frees with itself any that a failure left behind.
/// One exists at a time: another waits for it.
class CodecMemory {
public:
    CodecMemory() noexcept;
    CodecMemory(const CodecMemory&) = delete;
    CodecMemory& operator=(const CodecMemory&) = delete;
    ~CodecMemory();

    /// Throw `std::bad_alloc` when refused, and for a size that no block can have, from a sum that overflowed.
    static void* allocateOrThrow(std::size_t size);
    static void* reallocateOrThrow(void* block, std::size_t size);
    static void free(void* block) noexcept;

private:
    struct Header;

    Header* blocks_ = nullptr;
};

}  // namespace qv::standin
