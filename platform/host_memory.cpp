/*
 * Gives out aligned blocks inside host handles and finds the handle again from the block's address
 * alone. `hostAlloc` locks a new handle and puts a header before the caller's bytes, from which
 * `hostFree` reads the handle back. Between commands `unlockBlock` swaps the caller's pointer for
 * the handle, and `relockBlock` swaps it back, shifting the bytes if their alignment changed.
 */
#include "platform/host_memory.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace qv {
namespace {

// A host block is laid out as: [Layout] padding [Handle] [the caller's bytes, on a cache line].
struct Layout {
    std::size_t size;
    std::size_t offset;  // of the caller's bytes from the start of the block
};

constexpr std::size_t alignment = 64;
constexpr std::size_t headerSize = sizeof(Layout) + sizeof(Handle);
constexpr std::size_t overhead = headerSize + alignment - 1;

UtilityCallbacks host{};

// The result lies between `headerSize` and `overhead`, so the header fits before the bytes and
// `size + overhead` holds both. With 8-byte pointers these are 24 and 87: address 1000 gives 1024
// - 1000 = 24, address 1008 gives 1088 - 1008 = 80.
std::size_t alignedOffset(const void* start) {
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    return (address + overhead) / alignment * alignment - address;
}

void* writeHeader(Handle handle, const Layout& layout) {
    auto* start = static_cast<std::byte*>(*handle);
    std::memcpy(start, &layout, sizeof layout);
    std::memcpy(start + layout.offset - sizeof handle, &handle, sizeof handle);
    return start + layout.offset;
}

Handle handleOf(void* block) { return static_cast<Handle*>(block)[-1]; }

}  // namespace

void bindHostMemory(const InData& in) { host = *in.utilities; }

void* hostAlloc(std::size_t size) {
    constexpr std::size_t largest = std::numeric_limits<std::ptrdiff_t>::max() - overhead;
    if (!host.newHandle || size > largest) return nullptr;
    const Handle handle = host.newHandle(size + overhead);
    if (!handle) return nullptr;
    if (!host.lockHandle(handle)) {
        host.disposeHandle(handle);
        return nullptr;
    }
    return writeHeader(handle, {.size = size, .offset = alignedOffset(*handle)});
}

void hostFree(void* block) {
    if (!host.disposeHandle || !block) return;
    const Handle handle = handleOf(block);
    host.unlockHandle(handle);
    host.disposeHandle(handle);
}

void unlockBlock(void** block) {
    if (!host.unlockHandle || !*block) return;
    // Read while the block is still locked, since it may move afterwards.
    const Handle handle = handleOf(*block);
    host.unlockHandle(handle);
    *block = handle;
}

void relockBlock(void** block) {
    if (!host.lockHandle) *block = nullptr;
    if (!*block) return;
    const auto handle = static_cast<Handle>(*block);
    host.lockHandle(handle);

    // The host may have moved the block to an address of another alignment.
    auto* start = static_cast<std::byte*>(*handle);
    Layout layout{};
    std::memcpy(&layout, start, sizeof layout);
    const std::size_t offset = alignedOffset(start);
    // Done before the header is written, because the new handle slot may lie on the old bytes.
    if (offset != layout.offset) std::memmove(start + offset, start + layout.offset, layout.size);
    *block = writeHeader(handle, {.size = layout.size, .offset = offset});
}

}  // namespace qv
