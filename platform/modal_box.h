// A window without controls that holds up its parent until it is clicked.
#pragma once

#include <functional>

#include "platform/bitmap.h"

namespace qv::platform {

struct ModalBox {
    const char* title;
    BitmapSize size;
    /// Called whenever the box needs painting, from inside the system's code: it must not throw.
    std::function<void(DeviceContext*)> paint;
};

/// Shows the box in the middle of the screen. `parent` is the host's `PlatformData::MainWindow`, and may be null.
/// Returns 1 once it is closed, and -1 when it could not be opened.
int runModalBox(void* parent, const ModalBox& box);

}  // namespace qv::platform
