#include "platform/interruption.h"

#include <io.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "platform/new_file.h"
#include "platform/signal_safe_name.h"
#include "platform/windows/system.h"

namespace qv::platform {
namespace {

// A console's Ctrl-C reaches the C library's SIGINT handler on a thread of its own, while the program goes on.
std::atomic<int> pending{0};
static_assert(std::atomic<int>::is_always_lock_free);
// The longest path that Windows' wide calls take.
SignalSafeName<wchar_t, 32768> fileUnderWay;
// Held while a file is made and named, so that a second Ctrl-C, whose handler runs beside the program, finds it named.
// The handler keeps it: the program ends.
SRWLOCK naming = SRWLOCK_INIT;

// The C library puts the default action back before it calls the handler, so the handler takes the signal again for
// the second request, which removes the file under way and ends the program.
extern "C" void keepFirst(int signal) {
    int none = 0;
    if (pending.compare_exchange_strong(none, signal)) {
        std::signal(signal, keepFirst);
        return;
    }
    AcquireSRWLockExclusive(&naming);
    if (const wchar_t* file = fileUnderWay.take()) _wunlink(file);
    std::_Exit(128 + signal);
}

}  // namespace

// Windows itself sends no SIGTERM; it is caught for a program that raises it. It has no SIGHUP or SIGXCPU (a job's
// limit of processor time ends its processes outright), and a write to a closed pipe fails there anyway.
void catchInterruptions() {
    for (const int signal : {SIGINT, SIGTERM}) {
        if (std::signal(signal, keepFirst) == SIG_IGN) std::signal(signal, SIG_IGN);
    }
}

int interruption() noexcept { return pending.load(); }

void setFileUnderWay(const std::filesystem::path& file) noexcept { fileUnderWay.set(file.native()); }

NewFile createFileUnderWay(const std::filesystem::path& file, std::error_code& error) noexcept {
    AcquireSRWLockExclusive(&naming);
    NewFile made(file, error);
    if (made) setFileUnderWay(file);
    ReleaseSRWLockExclusive(&naming);
    return made;
}

// Windows has no status for a program ended by a signal; 128 + signal is what a shell there shows for one.
void endAsInterrupted(int signal) {
    std::fflush(nullptr);
    std::_Exit(128 + signal);
}

}  // namespace qv::platform
