// The ways in which the stand-in host fails.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

#include "platform/host_api.h"

namespace qv::standin {

/// Something the user gave is wrong. The text is one line that says what would be right.
class BadInput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Memory ran short, and the text says what for.
class OutOfMemory : public std::runtime_error {
public:
    explicit OutOfMemory(const std::string& doing) : std::runtime_error("out of memory while " + doing) {}
};

/// A plug-in answered a command with an error.
class PluginError : public std::runtime_error {
public:
    PluginError(const std::string& plugin, Command failedCommand, HostError error, const std::string& shownMessage)
        : std::runtime_error(!shownMessage.empty()
                                 ? shownMessage
                                 : plugin + " answered command " + std::to_string(int(failedCommand)) + " with error " +
                                       std::to_string(int(error))),
          command(failedCommand),
          code(error),
          message(shownMessage) {}

    Command command;
    HostError code;
    std::string message;  ///< what the plug-in asked to have displayed, if anything
};

/// Returns what `work` returns. A lack of memory within it, in the host or in a plug-in that answers error 4, becomes
/// an `OutOfMemory` for `doing`, unless something nearer has already said what it was for.
template <class Work>
decltype(auto) whileDoing(const std::string& doing, Work&& work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw OutOfMemory(doing);
    } catch (const PluginError& error) {
        if (error.code == HostError::OutOfMemory) throw OutOfMemory(doing);
        throw;
    }
}

/// What this host's progress callback answers when the user cancels.
inline constexpr auto userCancelled = static_cast<HostError>(517);

/// A signal asked the host to stop, and it has stopped. The text says what was kept.
class Interrupted : public std::runtime_error {
public:
    Interrupted(int byWhich, const std::string& kept) : std::runtime_error(kept), signal(byWhich) {}

    int signal;
};

}  // namespace qv::standin
