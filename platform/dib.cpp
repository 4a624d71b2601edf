/*
 * Checks the headers of a BMP file against the bytes present, then returns views into those bytes
 * without copying them. The order of the checks matters, because `fieldAt` tests no bounds: each
 * size is proved before anything is read or cut by it. The result borrows from `file`, which must
 * outlive it.
 */
#include "platform/dib.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qv::platform {
namespace {

constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t leastInfoSize = 40;
constexpr std::size_t paletteEntrySize = 4;
constexpr std::array depths{1, 4, 8, 16, 24, 32};

// Copies because fields may be unaligned, as the one at offset 10 is. The caller ensures that the
// whole field lies within `bytes`.
template <class T>
T fieldAt(std::span<const std::uint8_t> bytes, std::size_t offset) {
    T value;
    std::memcpy(&value, &bytes[offset], sizeof value);
    return value;
}

}  // namespace

std::optional<Dib> parseBmpFile(std::span<const std::uint8_t> file) {
    if (file.size() < fileHeaderSize + leastInfoSize || file[0] != 'B' || file[1] != 'M') return std::nullopt;
    const auto bitsOffset = fieldAt<std::uint32_t>(file, 10);
    if (bitsOffset < fileHeaderSize + leastInfoSize || bitsOffset > file.size()) return std::nullopt;
    const auto info = file.first(bitsOffset).subspan(fileHeaderSize);
    const auto bits = file.subspan(bitsOffset);

    const auto headerSize = fieldAt<std::uint32_t>(info, 0);
    const auto width = fieldAt<std::int32_t>(info, 4);
    // 64 bits wide, so that negating the lowest 32-bit value cannot overflow; its magnitude, 2^31,
    // is refused below.
    const std::int64_t signedHeight = fieldAt<std::int32_t>(info, 8);
    const int depth = fieldAt<std::uint16_t>(info, 14);
    const bool compressed = fieldAt<std::uint32_t>(info, 16) != 0;
    if (compressed || std::ranges::find(depths, depth) == depths.end()) return std::nullopt;

    std::uint64_t colours = fieldAt<std::uint32_t>(info, 32);
    // A count of 0 means a full table: 256 entries at depth 8.
    if (colours == 0 && depth <= 8) colours = 1u << depth;
    if (headerSize < leastInfoSize || headerSize + colours * paletteEntrySize > info.size()) return std::nullopt;

    const auto height = std::uint64_t(signedHeight < 0 ? -signedHeight : signedHeight);
    if (width <= 0 || height == 0 || height > INT32_MAX) return std::nullopt;
    // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, which take 16
    // bytes.
    const std::uint64_t rowBytes = (std::uint64_t(width) * std::uint64_t(depth) + 31) / 32 * 4;
    // Dividing avoids a product of row size and height that could overflow; `height` is known not
    // to be 0 here.
    if (rowBytes > bits.size() / height) return std::nullopt;

    return Dib{.info = info,
               .palette = info.subspan(headerSize, std::size_t(colours * paletteEntrySize)),
               .bits = bits,
               .size = {width, int(height)},
               .bitsPerPixel = depth,
               .topDown = signedHeight < 0,
               .rowBytes = std::size_t(rowBytes)};
}

}  // namespace qv::platform
