// The life of an effect window's Viewers: built once for a context, lent to the sequence record, gone when it closes.
#pragma once

#include "platform/host_api.h"

namespace qv {

/// The context's slots may hold anything until this call.
void openContext(const InData& in, EventRecord& event);

/// Before any other event: builds what is missing, and has the sequence record follow this context.
void attendContext(const InData& in, EventRecord& event);

void closeContext(const InData& in, EventContext& context);

}  // namespace qv
