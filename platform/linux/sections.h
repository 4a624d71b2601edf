// A plug-in's resources are named sections of its file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::platform {

/// Empty when the file has no such section.
std::vector<std::uint8_t> readSection(const char* file, std::string_view name);

}  // namespace qv::platform
