#include "platform/interruption.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace qv::platform {
namespace {

// A signal handler may touch nothing but lock-free atomics.
std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

constexpr int requests[] = {SIGINT, SIGTERM};
std::atomic<bool> caught[std::size(requests)];  // not those that the program was started to ignore

// A second request of either kind then takes the default action. `signal` is safe to call here.
extern "C" void keepFirst(int signal) {
    int none = 0;
    pending.compare_exchange_strong(none, signal);
    for (std::size_t i = 0; i < std::size(requests); ++i) {
        if (caught[i]) std::signal(requests[i], SIG_DFL);
    }
}

}  // namespace

void catchInterruptions() {
    struct sigaction action {};
    action.sa_handler = keepFirst;
    sigemptyset(&action.sa_mask);
    for (const int signal : requests) sigaddset(&action.sa_mask, signal);
    // A read or write that the signal finds under way goes on, and the program looks at `pending` once it is done.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(requests); ++i) {
        struct sigaction previous {};
        caught[i] = sigaction(requests[i], nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN;
        if (caught[i]) sigaction(requests[i], &action, nullptr);
    }
}

int interruption() noexcept { return pending.load(); }

void endAsInterrupted(int signal) {
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);  // a signal whose default is to be ignored
}

}  // namespace qv::platform
