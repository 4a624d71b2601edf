/*
 * Threads of a render poll here; one at a time asks the host, whose failure becomes the stop code
 * and is kept as the error to return.
 */
#include "imaging/abort_record.h"

#include <limits>

namespace qv {

bool AbortRecord::poll() {
    if (stopped()) return true;
    // The plain test comes first so that a busy flag is mostly read, not written; a thread that
    // finds it taken returns at once.
    if (!callback_ || asking_.test(std::memory_order_relaxed) || asking_.test_and_set(std::memory_order_acquire))
        return false;
    StopCode reason = StopCode::Interrupted;
    if (!stopped() && callback_(refcon_, &reason)) stop(reason);
    asking_.clear(std::memory_order_release);
    return stopped();
}

void AbortRecord::stop(StopCode code) {
    StopCode running = StopCode::None;
    code_.compare_exchange_strong(running, code);
}

bool HostAbortRecord::hostProgress(void* record, StopCode* code) {
    constexpr std::int32_t total = 1000;
    auto& self = *static_cast<HostAbortRecord*>(record);
    self.hostResult_ = self.in_.interaction.progress(self.in_.effect, self.progress_, total);
    // Counts polls, so it may pass `total`; it stays at the largest value instead of overflowing.
    if (self.progress_ < std::numeric_limits<std::int32_t>::max()) ++self.progress_;
    if (failed(self.hostResult_)) *code = StopCode::Interrupted;
    return failed(self.hostResult_);
}

void HostAbortRecord::stopWith(HostError error) {
    if (stopped()) return;
    hostResult_ = error;
    stop(StopCode::Interrupted);
}

HostError HostAbortRecord::error() const {
    return code() == StopCode::OutOfMemory ? HostError::OutOfMemory : hostResult_;
}

}  // namespace qv
