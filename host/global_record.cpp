/*
 * Builds the plug-in's global block and hands its handle to the host, then takes both apart at
 * setdown. Setup gathers everything in a local record and puts it into host memory last; from then
 * on the block owns the title bitmap. Later commands reach it through getGlobalRecord.
 */
#include "host/global_record.h"

#include "platform/host_memory.h"
#include "platform/resources.h"

namespace qv {

HostError setupGlobalRecord(const HostCall& call, const char* versionLabel) {
    const UtilityCallbacks& host = *call.in.utilities;
    void* instance = nullptr;
    host.platformData(call.in.effect, PlatformData::PluginInstance, &instance);

    GlobalRecord record;
    record.titleBitmap = platform::loadBitmapResource(instance, platform::titleBitmapName);
    host.copyString(record.label, versionLabel);
    const HostError error = host.platformData(call.in.effect, PlatformData::PluginPath, record.path);
    record.path[maxPathSize - 1] = '\0';

    const Handle handle = newHandleOf(call.in, record);
    if (!handle) {
        // No block has taken the bitmap over, so it would leak unless freed here.
        if (record.titleBitmap) platform::deleteBitmap(record.titleBitmap);
        return HostError::OutOfMemory;
    }
    call.in.globalData = call.out.globalData = handle;
    return error;
}

HostError globalSetdown(const HostCall& call) {
    // The bitmap goes first, as the pointer to it lies in the block disposed of next.
    if (const GlobalRecord* record = getGlobalRecord(call.in); record && record->titleBitmap)
        platform::deleteBitmap(record->titleBitmap);
    if (call.in.globalData) call.in.utilities->disposeHandle(call.in.globalData);
    call.in.globalData = call.out.globalData = nullptr;
    return HostError::None;
}

GlobalRecord* getGlobalRecord(const InData& in) {
    return in.globalData ? static_cast<GlobalRecord*>(in.utilities->lockHandle(in.globalData)) : nullptr;
}

}  // namespace qv
