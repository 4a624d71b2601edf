// What a plug-in's file says about itself.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_api.h"

namespace qv::standin {

struct Pipl {
    std::filesystem::path file;
    std::string name;
    std::string category;
    std::string entryPoint;
    std::uint32_t version;
    OutFlag outFlags;
};

/// Throws `BadInput` unless the file holds the PiPL of an effect.
Pipl readPipl(const std::filesystem::path& file);

/// The plug-ins of a folder, by name.
std::vector<Pipl> findPlugins(const std::filesystem::path& folder);

/// One of them. Throws `BadInput`.
Pipl findPlugin(const std::filesystem::path& folder, const std::string& name);

/// The `plugins` folder beside the one that holds the running program.
std::filesystem::path pluginFolder();

}  // namespace qv::standin
