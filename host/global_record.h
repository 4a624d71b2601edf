// What a loaded plug-in keeps from global setup to global setdown.
#pragma once

#include "platform/bitmap.h"
#include "platform/host_api.h"

namespace qv {

struct GlobalRecord {
    char path[maxPathSize] = "";  ///< of the plug-in's file
    char label[maxPathSize] = "Unknown";
    platform::Bitmap* titleBitmap = nullptr;
};

HostError setupGlobalRecord(const HostCall& call, const char* versionLabel);
HostError globalSetdown(const HostCall& call);

/// Null outside global setup and setdown. The handle is locked and stays so.
GlobalRecord* getGlobalRecord(const InData& in);

}  // namespace qv
