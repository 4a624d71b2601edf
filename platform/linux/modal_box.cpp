#include "platform/modal_box.h"

#include "platform/linux/raster.h"

namespace qv::platform {

int runModalBox(void* parent, const ModalBox& box) {
    if (!parent) return -1;  // only a parent has a way to show it
    DeviceContext context(box.size);
    box.paint(&context);
    static_cast<BoxParent*>(parent)->show(box.title, context);
    return 1;
}

}  // namespace qv::platform
