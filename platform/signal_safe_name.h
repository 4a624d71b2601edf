// A file name that a signal handler may read at any moment, on any thread, while the program names another: the
// handler never sees a name half-written, and once it has taken the name the program writes it no more.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string_view>

namespace qv::platform {

template <class Char, std::size_t capacity>
class SignalSafeName {
public:
    /// An empty name, or one that does not fit with its terminating zero, names none. Not for two threads at once.
    void set(std::basic_string_view<Char> name) noexcept {
        // Withdrawn while it is written; a handler that comes meanwhile finds no name.
        int state = Named;
        if (!state_.compare_exchange_strong(state, None) && state == Taken) return;
        if (name.empty() || name.size() >= capacity) return;
        *std::copy(name.begin(), name.end(), name_) = Char();
        state = None;
        state_.compare_exchange_strong(state, Named);
    }

    /// The name, or null, for good: a later `set` leaves it alone. Safe in a signal handler.
    const Char* take() noexcept { return state_.exchange(Taken) == Named ? name_ : nullptr; }

private:
    enum State { None, Named, Taken };
    static_assert(std::atomic<int>::is_always_lock_free);

    std::atomic<int> state_{None};
    Char name_[capacity]{};
};

}  // namespace qv::platform
