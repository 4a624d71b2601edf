/*
 * Finds a section of an ELF file by name and returns its bytes, reading the header, the section
 * table, the name table and the section in turn. Each read goes through one bounds check, and a
 * failure at any step ends as an empty result.
 */
#include "platform/linux/sections.h"

#include <link.h>

#include <cstring>
#include <fstream>

namespace qv::platform {
namespace {

/// Empty unless all `count` items lie inside the file.
template <class T>
std::vector<T> readItems(std::ifstream& file, std::uint64_t offset, std::uint64_t count) {
    const std::streamoff size = file.seekg(0, std::ios::end).tellg();
    // Dividing the room left, rather than multiplying `count`, cannot overflow: with 100 bytes
    // left and 64-byte items, a count of 2 is refused.
    if (size < 0 || offset > std::uint64_t(size) || count > (size - offset) / sizeof(T)) return {};
    std::vector<T> items(count);
    file.seekg(std::streamoff(offset)).read(reinterpret_cast<char*>(items.data()), std::streamsize(count * sizeof(T)));
    return file ? items : std::vector<T>{};
}

}  // namespace

std::vector<std::uint8_t> readSection(const char* file, std::string_view name) {
    std::ifstream in(file, std::ios::binary);
    const auto header = readItems<ElfW(Ehdr)>(in, 0, 1);
    if (header.empty() || std::memcmp(header[0].e_ident, ELFMAG, SELFMAG) != 0) return {};
    const auto sections = readItems<ElfW(Shdr)>(in, header[0].e_shoff, header[0].e_shnum);
    // Also catches an empty table, since no index is below zero.
    if (header[0].e_shstrndx >= sections.size()) return {};

    const auto& nameTable = sections[header[0].e_shstrndx];
    auto names = readItems<char>(in, nameTable.sh_offset, nameTable.sh_size);
    // Ends the last name even if the table does not, so that the `string_view` below stops inside
    // the buffer.
    names.push_back('\0');
    for (const auto& section : sections) {
        if (section.sh_name < names.size() && std::string_view(&names[section.sh_name]) == name)
            return readItems<std::uint8_t>(in, section.sh_offset, section.sh_size);
    }
    return {};
}

}  // namespace qv::platform
