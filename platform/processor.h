// What the machine's processors offer.
#pragma once

namespace qv::platform {

/// How many processors this process may run on; at least 1.
int processorCount();

/// Whether both the processor and the operating system support AVX2.
bool hasAvx2();

}  // namespace qv::platform
