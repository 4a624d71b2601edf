/*
 * Counts the uses of a host block that points at a heap object, and lists such blocks so that
 * their objects can be deleted at unload. A new block starts with its creator's use, other holders
 * add theirs, and the release that brings the count to zero disposes of the handle. Destroying the
 * object early leaves the block in place, so the remaining holders find null.
 */
#include "host/object_handle.h"

#include <utility>

#include "imaging/list.h"
#include "platform/host_memory.h"

namespace qv {
namespace {

UtilityCallbacks fallbackCallbacks{};
List<void*> registeredHandles;

const UtilityCallbacks& callbacksOf(const InData* in) { return in ? *in->utilities : fallbackCallbacks; }

}  // namespace

Handle newObjectHandle(const InData& in) {
    ObjectHandle block;
    block.initCount();
    return newHandleOf(in, block);
}

Object* objectOf(const InData& in, Handle handle) {
    const Locked<ObjectHandle> block(in, handle);
    return block ? block->object : nullptr;
}

void releaseObjectHandle(const InData* in, Handle handle, ReleaseOptions options) {
    const UtilityCallbacks& host = callbacksOf(in);
    bool unused = false;
    if (const Locked<ObjectHandle> block(host, handle); block) {
        if (options.destroy && block->object) {
            delete std::exchange(block->object, nullptr);
            // Say a context, a sequence record and the registry hold the block, a count of 3: this
            // makes it 2 and the caller's release 1, so the block outlives the object.
            if (!options.keepRegistered) HandleRegistry::remove(handle, *block);
        }
        block->release();
        unused = block->isUnused();
    }
    // Disposal waits until the scope of the lock has closed.
    if (unused) host.disposeHandle(handle);
}

void bindHandleRegistry(const InData& in) { fallbackCallbacks = *in.utilities; }

void HandleRegistry::add(const InData* in, Handle handle) {
    registeredHandles.append(handle);
    if (const Locked<ObjectHandle> block(callbacksOf(in), handle); block) block->addRef();
}

void HandleRegistry::remove(Handle handle, ObjectHandle& block) {
    if (registeredHandles.remove(handle)) block.release();
}

void HandleRegistry::releaseAll() {
    // Keeping the entries leaves the list unchanged while it is walked; the use given up is the
    // registry's own.
    for (const auto& node : registeredHandles)
        releaseObjectHandle(nullptr, node.item, {.destroy = true, .keepRegistered = true});
    registeredHandles.clear();
}

}  // namespace qv
