#include "platform/interruption.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace qv::platform {
namespace {

// A console's Ctrl-C reaches the C library's SIGINT handler on a thread of its own, while the program goes on.
std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void keepFirst(int signal) {
    int none = 0;
    pending.compare_exchange_strong(none, signal);
}

}  // namespace

// The C library puts the default action back before it calls the handler, so a second Ctrl-C ends the program.
// Windows itself sends no SIGTERM; it is caught for a program that raises it.
void catchInterruptions() {
    for (const int signal : {SIGINT, SIGTERM}) {
        if (std::signal(signal, keepFirst) == SIG_IGN) std::signal(signal, SIG_IGN);
    }
}

int interruption() noexcept { return pending.load(); }

// Windows has no status for a program ended by a signal; 128 + signal is what a shell there shows for one.
void endAsInterrupted(int signal) {
    std::fflush(nullptr);
    std::_Exit(128 + signal);
}

}  // namespace qv::platform
