// The PiPL resource: the property list from which the host learns about a plug-in before it runs any of it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/host_api.h"

namespace qv {

/// 1.0, release stage, build 1.
inline constexpr std::uint32_t pluginVersion = 525825;

struct PiplValues {
    std::string_view name;
    std::string_view category;
    OutFlag outFlags;
};

/// Four characters as the host compares them: the first in the highest byte.
constexpr std::uint32_t fourCharCode(std::string_view text) {
    std::uint32_t code = 0;
    for (const char c : text) code = code << 8 | static_cast<std::uint8_t>(c);
    return code;
}

/// Lays the resource out at compile time. Every number is little-endian, every property padded to four bytes.
class PiplWriter {
public:
    static constexpr std::uint32_t vendor = fourCharCode("8BIM");
    static constexpr std::uint32_t propertyCount = 13;

    constexpr explicit PiplWriter(const PiplValues& values) {
        put(1, 2);  // marks a resource in Windows byte order
        put(0, 4);  // version of the list's form
        put(propertyCount, 4);
        number("kind", fourCharCode("eFKT"));
        countedText("name", values.name);
        countedText("catg", values.category);
        number("vers", 0x00030000);
        terminatedText("wx86", "main");
        number("ePVR", 2);
        number("eSVR", 11);
        number("eVER", pluginVersion);
        countedText("eMNA", values.name);
        number("eINF", 0, 2);
        number("eGLO", bits(values.outFlags));
        number("aeFL", 0);
        number("aeRD", 0);
    }

    constexpr std::size_t size() const { return size_; }

    template <std::size_t Size>
    constexpr std::array<std::uint8_t, Size> bytes() const {
        std::array<std::uint8_t, Size> result{};
        for (std::size_t i = 0; i < Size; ++i) result[i] = bytes_[i];
        return result;
    }

private:
    constexpr void put(std::size_t value, std::size_t length) {
        for (; length > 0; --length, value >>= 8) bytes_[size_++] = static_cast<std::uint8_t>(value);
    }

    constexpr void put(std::string_view text) {
        for (const char c : text) put(static_cast<std::uint8_t>(c), 1);
    }

    template <class Write>
    constexpr void property(std::string_view key, std::size_t length, Write writeData) {
        put(vendor, 4);
        put(fourCharCode(key), 4);
        put(0, 4);  // property id
        put(length, 4);
        const std::size_t end = size_ + (length + 3) / 4 * 4;
        writeData();
        size_ = end;
    }

    constexpr void number(std::string_view key, std::uint32_t value, std::size_t length = 4) {
        property(key, length, [&] { put(value, length); });
    }

    // A text's length counts its padding.
    static constexpr std::size_t lengthOf(std::string_view text) { return (text.size() + 1 + 3) / 4 * 4; }

    constexpr void countedText(std::string_view key, std::string_view text) {
        property(key, lengthOf(text), [&] {
            put(text.size(), 1);
            put(text);
        });
    }

    constexpr void terminatedText(std::string_view key, std::string_view text) {
        property(key, lengthOf(text), [&] { put(text); });
    }

    std::array<std::uint8_t, 512> bytes_{};
    std::size_t size_ = 0;
};

}  // namespace qv
