#include "standin/codec_memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace qv::standin {

/// Before each block; `owner` is the codec memory that was there when it was taken, if any.
struct alignas(std::max_align_t) CodecMemory::Header {
    CodecMemory* owner;
    Header* previous;
    Header* next;

    void link(CodecMemory* memory) noexcept {
        owner = memory;
        previous = nullptr;
        next = memory ? memory->blocks_ : nullptr;
        if (!memory) return;
        if (next) next->previous = this;
        memory->blocks_ = this;
    }

    /// Its neighbours, or its owner, then pass it by; the block itself is left as it was.
    static void unlink(const Header& header) noexcept {
        if (!header.owner) return;
        (header.previous ? header.previous->next : header.owner->blocks_) = header.next;
        if (header.next) header.next->previous = header.previous;
    }
};

namespace {

std::atomic_flag busy;
CodecMemory* active = nullptr;

}  // namespace

// The blocks in hand are the one memory's, hence one at a time. Pictures are seldom written on two threads at once, so
// a spin lock is enough.
CodecMemory::CodecMemory() noexcept {
    while (busy.test_and_set(std::memory_order_acquire)) continue;
    active = this;
}

CodecMemory::~CodecMemory() {
    for (Header* block = blocks_; block;) std::free(std::exchange(block, block->next));
    active = nullptr;
    busy.clear(std::memory_order_release);
}

void* CodecMemory::allocateOrThrow(std::size_t size) { return reallocateOrThrow(nullptr, size); }

void* CodecMemory::reallocateOrThrow(void* block, std::size_t size) {
    Header* const header = block ? static_cast<Header*>(block) - 1 : nullptr;
    // No block spans half the address space: a larger size comes from a sum of the writer's that overflowed.
    if (size > std::size_t(PTRDIFF_MAX) - sizeof(Header)) throw std::bad_alloc();
    // A block that cannot move stays as it was, in the list it was in.
    auto* const moved = static_cast<Header*>(std::realloc(header, sizeof(Header) + size));
    if (!moved) throw std::bad_alloc();
    if (!header) {
        moved->link(active);
    } else if (moved != header) {
        // Its neighbours still point at the old place, which the copy's own links tell.
        Header::unlink(*moved);
        moved->link(moved->owner);
    }
    return moved + 1;
}

void CodecMemory::free(void* block) noexcept {
    if (!block) return;
    Header* const header = static_cast<Header*>(block) - 1;
    Header::unlink(*header);
    std::free(header);
}

}  // namespace qv::standin
