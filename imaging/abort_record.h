// The channel between a render and its runs: progress goes out through it, and a stop comes back.
#pragma once

#include <atomic>

#include "platform/host_api.h"

namespace qv {

enum class StopCode { None = 0, OutOfMemory = 1000, Interrupted = 10000 };

/// Shared by all bands of all runs of one render. Once stopped, it stays so.
class AbortRecord {
public:
    /// Returns true to stop, and then says why through `code`.
    using Callback = bool (*)(void* refcon, StopCode* code);

    AbortRecord() = default;
    AbortRecord(Callback callback, void* refcon) : callback_(callback), refcon_(refcon) {}

    /// Whether the run must stop. One thread at a time asks the callback; the others get on with their rows.
    bool poll();

    /// The first reason given is the one that is kept.
    void stop(StopCode code);

    bool stopped() const { return code() != StopCode::None; }
    StopCode code() const { return code_.load(std::memory_order_acquire); }

private:
    Callback callback_ = nullptr;
    void* refcon_ = nullptr;
    std::atomic<StopCode> code_ = StopCode::None;
    std::atomic_flag asking_;
};

/// The record of a render: its polls move the host's progress bar, and the host's answer can stop it.
class HostAbortRecord : public AbortRecord {
public:
    explicit HostAbortRecord(const InData& in) : AbortRecord(hostProgress, this), in_(in) {}

    /// Stops with an error that the host gave to some other call.
    void stopWith(HostError error);

    /// What the render returns to the host.
    HostError error() const;

private:
    static bool hostProgress(void* record, StopCode* code);

    const InData& in_;
    HostError hostResult_ = HostError::None;
    std::int32_t progress_ = 0;
};

}  // namespace qv
