// A file made anew for writing. A program that writes under a name of its own choosing must not take over a file that
// someone else keeps under that name.
#pragma once

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace qv::platform {

/// Opens `file` for writing bytes as they are, only if nothing of that name exists yet; it gets the permissions that
/// any newly made file gets (on Linux 0666 less the umask). Returns null, with the reason in `error`, otherwise: EEXIST
/// where something is there already.
std::FILE* createNewFile(const std::filesystem::path& file, std::error_code& error) noexcept;

}  // namespace qv::platform
