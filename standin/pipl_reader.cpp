/*
 * Lists the effect plug-ins in a folder by reading the PiPL resource of each file that has the
 * platform's plug-in extension. `readPipl` splits the resource into properties by key and builds
 * the description from them. A lookup by name goes through the full sorted list, so one matching
 * file without a complete resource ends any search with `BadInput`.
 */
#include "standin/pipl_reader.h"

#include <algorithm>
#include <map>

#include "platform/pipl.h"
#include "platform/shared_library.h"
#include "standin/errors.h"

namespace qv::standin {
namespace {

// The bytes 01 02 give 0x0201, or 513. No bytes give 0, and of more than four the first four
// count.
std::uint32_t littleEndian(std::string_view bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = bytes.size(); i > 0; --i) value = value << 8 | std::uint8_t(bytes[i - 1]);
    return value;
}

/// Each property's data by its key. Throws `std::out_of_range` when the list is cut short.
std::map<std::uint32_t, std::string> splitProperties(std::string_view rest) {
    const auto take = [&](std::size_t count) {
        const std::string_view taken = rest.substr(0, count);
        // This `substr` throws when fewer than `count` bytes are left; the one above would only
        // cut the result short.
        rest = rest.substr(count);
        return taken;
    };
    take(6);
    std::map<std::uint32_t, std::string> properties;
    for (std::uint32_t left = littleEndian(take(4)); left > 0; --left) {
        const std::uint32_t vendor = littleEndian(take(4));
        const std::uint32_t key = littleEndian(take(4));
        take(4);
        const std::string_view data = take(littleEndian(take(4)));
        // Data is padded to a multiple of four. The negation wraps as unsigned, so 5 bytes skip 3
        // more and 8 skip none.
        take(-data.size() % 4);
        // Other vendors' properties are stepped over, and the first of two with the same key
        // stays.
        if (vendor == PiplWriter::vendor) properties.emplace(key, data);
    }
    return properties;
}

}  // namespace

Pipl readPipl(const std::filesystem::path& file) {
    const std::vector<std::uint8_t> bytes = platform::readPiplResource(file);
    try {
        const auto properties = splitProperties({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        // A missing property throws `std::out_of_range` too, so it ends in the same report as a
        // list cut short.
        const auto data = [&](std::string_view key) -> const std::string& { return properties.at(fourCharCode(key)); };
        // The first byte is the length: 4 and then "Blur" gives "Blur". Empty data throws, since
        // position 1 lies past its end.
        const auto countedText = [&](std::string_view key) { return data(key).substr(1, std::uint8_t(data(key)[0])); };
        if (littleEndian(data("kind")) == fourCharCode("eFKT")) {
            return {.file = file,
                    .name = countedText("name"),
                    .category = countedText("catg"),
                    .entryPoint = data("wx86").substr(0, data("wx86").find('\0')),
                    .version = littleEndian(data("eVER")),
                    .outFlags = OutFlag(littleEndian(data("eGLO")))};
        }
    } catch (const std::out_of_range&) {
        // reported below
    }
    throw BadInput("'" + file.string() + "' is no effect plug-in: it has no complete PiPL resource");
}

std::vector<Pipl> findPlugins(const std::filesystem::path& folder) {
    std::vector<Pipl> plugins;
    std::error_code noFolder;
    // A folder that cannot be opened for another reason, such as a missing one, yields no entries
    // and so an empty list.
    std::filesystem::directory_iterator entries(folder, noFolder);
    // A folder that cannot be opened for want of memory is no empty one.
    if (noFolder == std::errc::not_enough_memory) throw std::bad_alloc();
    for (const auto& entry : entries) {
        if (entry.path().extension() == platform::pluginExtension()) plugins.push_back(readPipl(entry.path()));
    }
    std::sort(plugins.begin(), plugins.end(), [](const Pipl& a, const Pipl& b) { return a.name < b.name; });
    return plugins;
}

Pipl findPlugin(const std::filesystem::path& folder, const std::string& name) {
    std::string known;
    for (const Pipl& plugin : findPlugins(folder)) {
        if (plugin.name == name) return plugin;
        // Each name brings its leading space, so the list follows "has" directly.
        known += " " + plugin.name;
    }
    throw BadInput("there is no plug-in '" + name + "'; " + folder.string() + " has" +
                   (known.empty() ? " none" : known));
}

// From x/bin/host this gives x/plugins.
std::filesystem::path pluginFolder() { return platform::executablePath().parent_path().parent_path() / "plugins"; }

}  // namespace qv::standin
