// The host's events for the custom controls of the effect window: the banner and the Viewers.
#pragma once

#include "platform/host_api.h"

namespace qv {

HostError dispatchUiEvent(const HostCall& call, EventRecord& event);

}  // namespace qv
