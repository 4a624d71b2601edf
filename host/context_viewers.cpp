/*
 * Keeps the custom controls of a window in the two slots of its context. Opening clears the slots
 * and then attends to the context like any later event, which builds the viewers if the first slot
 * is empty and points the sequence record at them. Closing destroys them and marks the context, so
 * that a late event does not build them again.
 */
#include "host/context_viewers.h"

#include <new>
#include <utility>

#include "host/effect.h"
#include "host/object_handle.h"
#include "host/sequence_record.h"
#include "platform/host_memory.h"
#include "viewer/viewer.h"

namespace qv {
namespace {

struct DestroyObject {
    const InData* in;

    void operator()(Handle handle) const { releaseObjectHandle(in, handle, {.destroy = true}); }
};

/// The context's use of a registered handle.
using ViewerHandle = std::unique_ptr<void*, DestroyObject>;

ViewerHandle registered(const InData& in, std::unique_ptr<Viewer> viewer) {
    if (!viewer) return {nullptr, {&in}};
    ViewerHandle handle(newObjectHandle(in), {&in});
    // The viewer is released only into a locked block; if that fails, the throw leaves it to its
    // unique_ptr.
    if (const Locked<ObjectHandle> block(in, handle.get()); block)
        block->object = viewer.release();
    else
        throw std::bad_alloc();
    HandleRegistry::add(&in, handle.get());
    return handle;
}

/// All or nothing: without memory the slots stay empty, and the next event tries again.
void buildContextViewers(const InData& in, EventRecord& event) {
    Viewers viewers = theEffect().buildViewer();
    // Both handles stay local until the second is registered. If that throws, the deleter of the
    // first destroys its viewer.
    ViewerHandle first = registered(in, std::move(viewers.first));
    ViewerHandle second = registered(in, std::move(viewers.second));
    (*event.context)->firstViewer = first.release();
    (*event.context)->secondViewer = second.release();
    event.outFlags = EventOutFlag::Handled;
}

void syncContextViewers(const InData& in, const EventContext& context) {
    SequenceRecord* record = getSequenceRecord(in);
    if (!record) return;
    record->setViewerHandle(in, ViewerSlot::First, context.firstViewer);
    record->setViewerHandle(in, ViewerSlot::Second, context.secondViewer);
}

}  // namespace

void openContext(const InData& in, EventRecord& event) {
    EventContext& context = **event.context;
    context.firstViewer = context.secondViewer = nullptr;
    // Must be cleared before attending, which returns at once for a closed context.
    context.closed = 0;
    attendContext(in, event);
}

void attendContext(const InData& in, EventRecord& event) {
    if ((*event.context)->closed) return;
    // The first slot alone tells whether the context is built, since the second may rightly stay
    // null.
    if (!(*event.context)->firstViewer) buildContextViewers(in, event);
    // Done even when nothing was built, so that the record follows the context of the latest
    // event.
    syncContextViewers(in, **event.context);
}

void closeContext(const InData& in, EventContext& context) {
    context.closed = 1;
    // Each slot is emptied before its viewer is destroyed, so the context never points at one that
    // is gone.
    for (Handle* slot : {&context.firstViewer, &context.secondViewer})
        DestroyObject{&in}(std::exchange(*slot, nullptr));
}

}  // namespace qv
