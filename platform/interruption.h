// A request from the user or the system that a command-line program stop: SIGINT (Ctrl-C), SIGTERM and SIGHUP (its
// terminal closed). The program stops at a point of its own choosing and tidies up, rather than where the request
// happens to find it.
#pragma once

namespace qv::platform {

/// From now on the first such request only sets what `interruption` answers; a second ends the program at once, as
/// the first would have without this. A signal that the program was started to ignore stays ignored. Also, a write to
/// a pipe whose reader has gone, or past the largest file that this user may write, fails (EPIPE, EFBIG) rather than
/// ending the program, so that it can say why and tidy up.
void catchInterruptions();

/// The signal that asked the program to stop, or 0. Any thread may ask, at any time.
int interruption() noexcept;

/// Ends the program, once it has tidied up, as the signal would have ended it: its caller sees exit status
/// 128 + `signal`, and a shell that runs it in a loop stops the loop as well.
[[noreturn]] void endAsInterrupted(int signal);

}  // namespace qv::platform
