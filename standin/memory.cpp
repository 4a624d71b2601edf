#include "standin/memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qv::standin {
namespace {

constexpr std::size_t worthKeeping = 1 << 16;
constexpr std::size_t mostSpareBlocks = 32;

}  // namespace

/// Plug-ins may call from their band threads. They seldom do, so a spin lock is enough.
class HostMemory::Guard {
public:
    explicit Guard(HostMemory& memory) : busy_(memory.busy_) {
        while (busy_.test_and_set(std::memory_order_acquire)) continue;
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { busy_.clear(std::memory_order_release); }

private:
    std::atomic_flag& busy_;
};

// Keeping a spare block then never needs memory, which a plug-in's call to free it must not run short of.
HostMemory::HostMemory() { spare_.reserve(mostSpareBlocks); }

HostMemory& HostMemory::get() {
    static HostMemory memory;
    return memory;
}

void HostMemory::install(UtilityCallbacks& callbacks) {
    callbacks.newHandle = [](std::size_t size) {
        return get().policy.refuse && get().policy.refuse() ? nullptr : get().allocate(size);
    };
    callbacks.lockHandle = [](Handle handle) { return get().setLocked(handle, true); };
    callbacks.unlockHandle = [](Handle handle) { get().setLocked(handle, false); };
    callbacks.disposeHandle = [](Handle handle) { get().dispose(handle); };
    callbacks.handleSize = [](Handle handle) { return get().sizeOf(handle); };
}

HostMemory::Block& HostMemory::blockOf(Handle handle) {
    const auto found = blocks_.find(handle);
    if (found == blocks_.end()) {
        std::fputs("stand-in host: a plug-in used a handle that does not exist\n", stderr);
        std::abort();
    }
    return *found->second;
}

HostMemory::Storage HostMemory::takeStorage(std::size_t size) {
    const auto fit =
        std::find_if(spare_.rbegin(), spare_.rend(), [&](const auto& block) { return block->size == size; });
    if (fit == spare_.rend()) return Storage(new (std::nothrow) std::byte[size]);
    Storage storage = std::move((*fit)->storage);
    spare_.erase(std::next(fit).base());
    return storage;
}

Handle HostMemory::allocate(std::size_t size) {
    const Guard guard(*this);
    if (size > policy.limit - std::min(used_, policy.limit)) return nullptr;
    Storage storage = takeStorage(size);
    if (!storage) return nullptr;
    if (policy.fill) std::memset(storage.get(), *policy.fill, size);

    // A plug-in's call is no place for an exception: when the books cannot grow, the block is refused.
    try {
        void* const address = storage.get();
        auto block = std::make_unique<Block>(Block{address, size, std::move(storage)});
        const Handle handle = &block->address;
        blocks_.emplace(handle, std::move(block));
        used_ += size;
        return handle;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void HostMemory::dispose(Handle handle) {
    const Guard guard(*this);
    const std::size_t size = blockOf(handle).size;
    used_ -= size;
    if (policy.reuseBlocks && size >= worthKeeping) {
        if (spare_.size() == mostSpareBlocks) spare_.erase(spare_.begin());
        spare_.push_back(std::move(blocks_[handle]));
    }
    blocks_.erase(handle);
}

std::size_t HostMemory::sizeOf(Handle handle) {
    const Guard guard(*this);
    return blockOf(handle).size;
}

void* HostMemory::setLocked(Handle handle, bool locked) {
    const Guard guard(*this);
    Block& block = blockOf(handle);
    block.locked = locked;
    return block.address;
}

void HostMemory::betweenCommands() {
    if (!policy.moveUnlocked) return;
    for (auto& [handle, block] : blocks_) {
        if (block->locked) continue;
        Storage moved(new std::byte[block->size]);
        std::memcpy(moved.get(), block->address, block->size);
        std::memset(block->address, 0xDD, block->size);
        block->storage = std::move(moved);
        block->address = block->storage.get();
    }
}

std::size_t HostMemory::lockedCount() const {
    return std::count_if(blocks_.begin(), blocks_.end(), [](const auto& entry) { return entry.second->locked; });
}

}  // namespace qv::standin
