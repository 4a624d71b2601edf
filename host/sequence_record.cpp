/*
 * Moves an instance's data between a live record, which holds viewer handles, and a flat one fit
 * for a project. Setup and resetup build a live record and flattening swaps it for a flat block,
 * all through replaceRecord, which releases the old viewers and disposes of the old handle.
 * liveRecords lists the handles made here and getSequenceRecord accepts no other, so a live record
 * must enter the list when made and leave it before its handle goes.
 */
#include "host/sequence_record.h"

#include <new>
#include <optional>
#include <utility>

#include "host/object_handle.h"
#include "imaging/bytes.h"
#include "imaging/list.h"
#include "platform/host_memory.h"
#include "viewer/viewer.h"

namespace qv {
namespace {

// The first field lies where SequenceRecord keeps isFlat_, which is 0 in a live record, so the two
// forms can be told apart.
struct FlatRecord {
    std::int32_t isFlat;    // 1, little-endian
    std::uint32_t keyMask;  // big-endian
};

// A damaged project can hand us bytes that look like a live record. Its viewer handles would be wild pointers, so a
// record counts as live only when this library made it.
List<void*> liveRecords;

Handle newLiveRecord(const InData& in, std::uint32_t keyMask) {
    SequenceRecord record;
    record.setKeyMask(keyMask);
    const Handle handle = newHandleOf(in, record);
    if (!handle) return nullptr;
    try {
        return liveRecords.append(handle);
    } catch (const std::bad_alloc&) {
        // An unlisted record would never be recognised as live, so a full heap here undoes the
        // allocation.
        in.utilities->disposeHandle(handle);
        return nullptr;
    }
}

std::optional<std::uint32_t> savedKeyMask(const InData& in) {
    if (!in.sequenceData || in.utilities->handleSize(in.sequenceData) < sizeof(FlatRecord)) return std::nullopt;
    const Locked<FlatRecord> flat(in, in.sequenceData);
    if (!flat || flat->isFlat != 1) return std::nullopt;
    std::uint32_t mask = flat->keyMask;
    swapByteOrder(mask);
    return mask;
}

void retireRecord(const InData& in) {
    // Viewers are released before the handle leaves the list; the other way round
    // getSequenceRecord would return null and their uses would never be given back.
    if (SequenceRecord* record = getSequenceRecord(in)) record->releaseViewers(in);
    liveRecords.remove(in.sequenceData);
}

/// Puts `handle` in place of the present record. When the host has refused it, that record stays as it is.
HostError replaceRecord(const HostCall& call, Handle handle) {
    if (!handle) return HostError::OutOfMemory;
    retireRecord(call.in);
    if (call.in.sequenceData) call.in.utilities->disposeHandle(call.in.sequenceData);
    call.in.sequenceData = call.out.sequenceData = handle;
    return HostError::None;
}

HostError startRecord(const HostCall& call, std::uint32_t keyMask) {
    const HostError error = replaceRecord(call, newLiveRecord(call.in, keyMask));
    if (failed(error)) {
        call.in.utilities->print(call.out.message, "Failed to set up sequence data");
        call.out.outFlags |= OutFlag::DisplayMessage;
    }
    return error;
}

}  // namespace

void SequenceRecord::setViewerHandle(const InData& in, ViewerSlot slot, Handle handle) {
    Handle& held = viewers_[std::size_t(slot)];
    // Without this, the release below could drop the last use and dispose of the very handle being
    // set.
    if (held == handle) return;
    releaseObjectHandle(&in, std::exchange(held, handle));
    if (const Locked<ObjectHandle> block(in, handle); block) block->addRef();
}

void SequenceRecord::releaseViewers(const InData& in) {
    for (Handle& held : viewers_) releaseObjectHandle(&in, std::exchange(held, nullptr));
}

Viewer* SequenceRecord::firstViewer(const InData& in) const { return static_cast<Viewer*>(objectOf(in, viewers_[0])); }

Viewer* SequenceRecord::secondViewer(const InData& in) const { return static_cast<Viewer*>(objectOf(in, viewers_[1])); }

Viewer* SequenceRecord::viewerForParam(const InData& in, int paramIndex) const {
    // When both viewers belong to the same parameter, the first slot wins.
    for (Viewer* viewer : {firstViewer(in), secondViewer(in)}) {
        if (viewer && viewer->paramIndex() == paramIndex) return viewer;
    }
    return nullptr;
}

SequenceRecord* getSequenceRecord(const InData& in) {
    if (!liveRecords.find(in.sequenceData) || in.utilities->handleSize(in.sequenceData) < sizeof(SequenceRecord))
        return nullptr;
    auto* record = static_cast<SequenceRecord*>(*in.sequenceData);
    return record->isFlat() ? nullptr : record;
}

HostError setupSequence(const HostCall& call) { return startRecord(call, 0); }

// The mask is read out before startRecord runs, because that disposes of the block it comes from.
HostError resetupSequence(const HostCall& call) { return startRecord(call, savedKeyMask(call.in).value_or(0)); }

HostError flattenSequence(const HostCall& call) {
    const SequenceRecord* record = getSequenceRecord(call.in);
    if (!record) return HostError::None;
    FlatRecord flat{.isFlat = 1, .keyMask = record->keyMask()};
    // A mask of 258 is stored as the bytes 0, 0, 1, 2.
    swapByteOrder(flat.keyMask);
    return replaceRecord(call, newHandleOf(call.in, flat));
}

HostError setdownSequence(const HostCall& call) {
    retireRecord(call.in);
    call.out.sequenceData = nullptr;  // the handle itself is the host's to dispose of
    return HostError::None;
}

}  // namespace qv
