/*
 * Forwards frames and visibility changes to the viewer in the instance's first slot. Each call
 * looks the viewer up afresh, first the live sequence record and then its object, and does nothing
 * when either is missing. The second slot is not served.
 */
#include "host/previews.h"

#include "host/sequence_record.h"
#include "viewer/viewer.h"

namespace qv {
namespace {

Viewer* viewerOf(const InData& in) {
    const SequenceRecord* record = getSequenceRecord(in);
    return record ? record->firstViewer(in) : nullptr;
}

}  // namespace

void updateOutputPreview(const InData& in, const Map8& frame) {
    if (Viewer* viewer = viewerOf(in)) viewer->updateOutputPreview(in, frame);
}

void updateTabPreview(const InData& in, const Map8& frame, int tab) {
    if (Viewer* viewer = viewerOf(in)) viewer->updateTabPreview(in, frame, tab);
}

void setViewerObjectVisible(const InData& in, const char* name, bool shown) {
    if (Viewer* viewer = viewerOf(in)) viewer->setObjectShown(name, shown);
}

}  // namespace qv
