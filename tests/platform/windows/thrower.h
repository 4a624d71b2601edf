// What a program asks of thrower.dll, through the last argument of its `main`.
#pragma once

#include <cstdint>

namespace qv::test {

struct ThrowerRequest {
    enum class Kind : std::int32_t {
        /// Throws on every band, and on 32 bits one band throws when the heap has nothing left.
        ThrowOnEveryBand,
        /// Catches, and rethrows once the threads that took every record of the pool have ended.
        RethrowAfterPoolFrees,
        /// Catches on a thread that has no memory at all, and rethrows once it has some again. `fullSlot` is a TLS slot
        /// past the first 64, which the system cannot set for a thread that gets no memory.
        RethrowShortOfMemory,
        /// Catches on a thread that finds the pool used up and its slot `fullSlot` impossible to set, and rethrows
        /// once the pool has records to spare and the system has memory again.
        RethrowAfterPoolFreesShortOfMemory,
    };
    Kind kind = Kind::ThrowOnEveryBand;
    std::uint32_t fullSlot = 0;
    /// Counted by the library as it is unloaded.
    int unloads = 0;
    /// Set by the library when a rethrow went wrong: what went wrong.
    const char* failure = nullptr;
};

}  // namespace qv::test
