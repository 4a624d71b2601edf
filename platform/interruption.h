// A request from the user or the system that a command-line program stop: SIGINT (Ctrl-C), SIGTERM, SIGHUP (its
// terminal closed) and SIGXCPU (its soft limit of processor time reached). The program stops at a point of its own
// choosing and tidies up, rather than where the request happens to find it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/new_file.h"

namespace qv::platform {

/// From now on the first such request only sets what `interruption` answers; a second removes the file under way, if
/// one is named, and then ends the program as the first would have without this. SIGXCPU, which the system sends
/// again each second until the hard limit ends the program, is never a second request. A signal that the program was
/// started to ignore stays ignored. Also, a write to a pipe whose reader has gone, or past the largest file that this
/// user may write, fails (EPIPE, EFBIG) rather than ending the program, so that it can say why and tidy up.
void catchInterruptions();

/// The signal that asked the program to stop, or 0. Any thread may ask, at any time.
int interruption() noexcept;

/// Makes `file` anew as `NewFile` does and names it the file under way, for a second request to remove, in one
/// step that no request splits: one that comes meanwhile is taken once the file is named. On Linux the requests wait
/// only on the calling thread, so call it while no other thread that could take them is alive.
NewFile createFileUnderWay(const std::filesystem::path& file, std::error_code& error) noexcept;

/// Names the file under way anew; an empty path names none. Call it from the thread that made the file, after
/// renaming or removing it. The name is copied. One too long for any system call is not named.
void setFileUnderWay(const std::filesystem::path& file) noexcept;

/// Ends the program, once it has tidied up, as the signal would have ended it: its caller sees exit status
/// 128 + `signal`, and a shell that runs it in a loop stops the loop as well.
[[noreturn]] void endAsInterrupted(int signal);

}  // namespace qv::platform
