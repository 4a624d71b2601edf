// The host's memory handles. Their callbacks take no context, so there is one store for the process.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/host_api.h"

namespace qv::standin {

class HostMemory {
public:
    /// How the host behaves. Tests make it awkward.
    struct Policy {
        /// Asked before each allocation that a plug-in wants; true refuses it.
        std::function<bool()> refuse;
        /// What new blocks are filled with.
        std::optional<std::uint8_t> fill;
        /// Move every unlocked block between commands.
        bool moveUnlocked = false;
        /// Keep large freed blocks for the next render, as a host does. It hides a use after free from the sanitizers.
        bool reuseBlocks = false;
        /// All that a 32-bit host could give.
        std::size_t limit = std::size_t{2} << 30;
    };

    HostMemory();
    HostMemory(const HostMemory&) = delete;
    HostMemory& operator=(const HostMemory&) = delete;

    static HostMemory& get();
    /// Fills in the handle callbacks.
    static void install(UtilityCallbacks& callbacks);

    Policy policy;

    /// Null beyond the limit.
    Handle allocate(std::size_t size);
    void dispose(Handle handle);
    std::size_t sizeOf(Handle handle);
    void betweenCommands();

    std::size_t handleCount() const { return blocks_.size(); }
    std::size_t lockedCount() const;

private:
    using Storage = std::unique_ptr<std::byte[]>;

    struct Block {
        void* address;  // what the handle points at
        std::size_t size;
        Storage storage;
        bool locked = false;
    };

    class Guard;

    /// Ends the program when `handle` is not a live one, as it would end a real host.
    Block& blockOf(Handle handle);
    Storage takeStorage(std::size_t size);
    void* setLocked(Handle handle, bool locked);

    std::unordered_map<Handle, std::unique_ptr<Block>> blocks_;
    std::vector<std::unique_ptr<Block>> spare_;
    std::size_t used_ = 0;
    std::atomic_flag busy_;
};

}  // namespace qv::standin
