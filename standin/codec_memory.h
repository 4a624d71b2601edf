// The memory of the picture codecs. Their writer does not check what it is given and would go on through a null
// buffer, so a refusal must not return to it. Their reader checks, but says "out of memory" for a size that overflows
// as well as for a refusal, or nothing at all, so the refusals and the overflows are told apart here.
#pragma once

#include <cstddef>

namespace qv::standin {

/// While one exists, it owns every block that the codecs take, and frees with itself any that a failure left behind.
/// One exists at a time: another waits for it.
class CodecMemory {
public:
    CodecMemory() noexcept;
    CodecMemory(const CodecMemory&) = delete;
    CodecMemory& operator=(const CodecMemory&) = delete;
    ~CodecMemory();

    /// True when the system has refused the codecs a block in this one's time.
    bool refusedAny() const { return refusals_ > 0; }
    /// True when a codec has asked for a block larger than any can be, from a sum that overflowed.
    bool overflowed() const { return overflowed_; }

    /// For the reader: null when refused.
    static void* allocate(std::size_t size) noexcept;
    static void* reallocate(void* block, std::size_t size) noexcept;
    /// For the writer: throws `std::bad_alloc` when refused.
    static void* allocateOrThrow(std::size_t size);
    static void* reallocateOrThrow(void* block, std::size_t size);
    static void free(void* block) noexcept;

private:
    struct Header;

    Header* blocks_ = nullptr;
    int refusals_ = 0;
    bool overflowed_ = false;
};

}  // namespace qv::standin
