// Large and long-lived memory, kept in the host's handles so that the host can account for it.
#pragma once

#include <cstddef>

#include "platform/host_api.h"

namespace qv {

/// Keeps the callbacks of the current command for the functions below, which may then be called from anywhere.
void bindHostMemory(const InData& in);

/// A locked, uncleared block that starts on a cache line; null when the host refuses or nothing is bound yet.
[[nodiscard]] void* hostAlloc(std::size_t size);
void hostFree(void* block);

/// Lets the host move a block between commands. Until `relockBlock`, the variable holds the block's handle.
void unlockBlock(void** block);
void relockBlock(void** block);

/// Keeps a handle locked for a scope. False when the handle is null or the host cannot lock it.
template <class T>
class Locked {
public:
    Locked(const UtilityCallbacks& host, Handle handle)
        : host_(host), handle_(handle), data_(handle ? static_cast<T*>(host.lockHandle(handle)) : nullptr) {}
    Locked(const InData& in, Handle handle) : Locked(*in.utilities, handle) {}
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    ~Locked() {
        if (data_) host_.unlockHandle(handle_);
    }

    explicit operator bool() const { return data_ != nullptr; }
    T* get() const { return data_; }
    T* operator->() const { return data_; }
    T& operator*() const { return *data_; }

private:
    const UtilityCallbacks& host_;
    Handle handle_;
    T* data_;
};

/// A new, unlocked handle that holds a copy of `value`; null when the host refuses it.
template <class T>
[[nodiscard]] Handle newHandleOf(const InData& in, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>, "the host moves blocks as plain bytes");
    const Handle handle = in.utilities->newHandle(sizeof(T));
    if (!handle) return nullptr;
    if (const Locked<T> data(in, handle); data) {
        *data = value;
        return handle;
    }
    in.utilities->disposeHandle(handle);
    return nullptr;
}

}  // namespace qv
