// Heap objects that the host's event context, the sequence record and the library share through a host handle.
#pragma once

#include <cstdint>

#include "imaging/object.h"
#include "platform/host_api.h"

namespace qv {

/// The block behind such a handle. Every holder owns one use; the handle goes with the last.
struct ObjectHandle {
    std::int32_t useCount = 0;
    Object* object = nullptr;

    void initCount() { useCount = 1; }
    void addRef() { ++useCount; }
    void release() { --useCount; }
    bool isUnused() const { return useCount == 0; }
};

/// One use and no object; null when the host refuses it.
[[nodiscard]] Handle newObjectHandle(const InData& in);

/// The object behind a handle; null when there is no handle or no object.
Object* objectOf(const InData& in, Handle handle);

struct ReleaseOptions {
    bool destroy = false;         ///< delete the object, whoever else holds the handle
    bool keepRegistered = false;  ///< with `destroy`: leave the registry its entry and its use
};

/// Gives up the caller's use. Without an input record, the callbacks of the last command serve.
void releaseObjectHandle(const InData* in, Handle handle, ReleaseOptions options = {});

/// Keeps the command's callbacks for the releases that come without an input record.
void bindHandleRegistry(const InData& in);

/// Every handle that holds a live object, so that none outlives the library's code.
class HandleRegistry {
public:
    /// Takes a use. When the heap is full it throws, and has taken none.
    static void add(const InData* in, Handle handle);
    /// Gives the use back, if the handle is registered. `block` is the handle's locked block.
    static void remove(Handle handle, ObjectHandle& block);
    /// Deletes every registered object.
    static void releaseAll();
};

}  // namespace qv
