// Handing a render's frames to the Viewer of the instance, when it has one.
#pragma once

#include "imaging/pixel_map.h"
#include "platform/host_api.h"

namespace qv {

void updateOutputPreview(const InData& in, const Map8& frame);

/// `tab` is the index of the layer parameter that the frame came from.
void updateTabPreview(const InData& in, const Map8& frame, int tab);

/// Shows or hides a named object of the scene, from the next redraw on.
void setViewerObjectVisible(const InData& in, const char* name, bool shown);

}  // namespace qv
