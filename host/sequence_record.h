// What one applied instance of an effect keeps between commands, and the commands that save and restore it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/host_api.h"

namespace qv {

class Viewer;

enum class ViewerSlot { First, Second };

/// The live form. Projects store a flat one of eight bytes, which keeps the key mask only.
class SequenceRecord {
public:
    void init() { *this = {}; }

    bool isFlat() const { return isFlat_ != 0; }

    /// The effect's own word; the shell only clears it and carries it through flattening.
    std::uint32_t keyMask() const { return keyMask_; }
    void setKeyMask(std::uint32_t mask) { keyMask_ = mask; }

    /// Takes a use of `handle`, which may be null, and gives up that of the handle it replaces.
    void setViewerHandle(const InData& in, ViewerSlot slot, Handle handle);
    void releaseViewers(const InData& in);

    /// Each is null when there is none, or its context has closed.
    Viewer* firstViewer(const InData& in) const;
    Viewer* secondViewer(const InData& in) const;
    Viewer* viewerForParam(const InData& in, int paramIndex) const;

private:
    std::int32_t isFlat_ = 0;
    std::uint32_t keyMask_ = 0;
    std::array<Handle, 2> viewers_{};
};

/// The instance's live record, valid until the command ends; null when it has none or only a flat one.
SequenceRecord* getSequenceRecord(const InData& in);

HostError setupSequence(const HostCall& call);
HostError resetupSequence(const HostCall& call);
HostError flattenSequence(const HostCall& call);
HostError setdownSequence(const HostCall& call);

}  // namespace qv
