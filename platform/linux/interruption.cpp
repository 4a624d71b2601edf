#include "platform/interruption.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/new_file.h"
#include "platform/signal_safe_name.h"

namespace qv::platform {
namespace {

// A signal handler may touch nothing but lock-free atomics, and what they guard.
std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free);
// No system call takes a longer path.
SignalSafeName<char, PATH_MAX> fileUnderWay;

// SIGXCPU: the soft limit of processor time that a render farm sets on its jobs has been reached.
constexpr int requests[] = {SIGINT, SIGTERM, SIGHUP, SIGXCPU};

// A second request of any kind takes the default action, once the file under way is gone. `unlink`, `signal` and
// `raise` are safe to call here; the signal is blocked until the handler returns, and then ends the program.
extern "C" void keepFirst(int signal) {
    int none = 0;
    if (pending.compare_exchange_strong(none, signal)) return;
    // Past the soft limit the system sends it again for each second of processor time until the hard limit, and
    // there SIGKILL: a reminder of the request, not a second one.
    if (signal == SIGXCPU) return;
    if (const char* file = fileUnderWay.take()) unlink(file);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void catchInterruptions() {
    struct sigaction action {};
    action.sa_handler = keepFirst;
    sigemptyset(&action.sa_mask);
    for (const int signal : requests) sigaddset(&action.sa_mask, signal);
    // A read or write that the signal finds under way goes on, and the program looks at `pending` once it is done.
    action.sa_flags = SA_RESTART;
    for (const int signal : requests) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
    // The write that met the closed pipe or the limit then fails with its reason.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

int interruption() noexcept { return pending.load(); }

void setFileUnderWay(const std::filesystem::path& file) noexcept { fileUnderWay.set(file.native()); }

// A process's signal goes to any of its threads that does not block it. Blocked here, the requests wait for the
// name only while this thread is the only one that could take them.
NewFile createFileUnderWay(const std::filesystem::path& file, std::error_code& error) noexcept {
    sigset_t held;
    sigset_t before;
    sigemptyset(&held);
    for (const int signal : requests) sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &before);
    NewFile made(file, error);
    if (made) setFileUnderWay(file);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return made;
}

void endAsInterrupted(int signal) {
    std::fflush(nullptr);
    // A program that stopped as it was asked to has no core to dump, which SIGXCPU's default action would.
    prctl(PR_SET_DUMPABLE, 0);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);  // a signal whose default is to be ignored
}

}  // namespace qv::platform
