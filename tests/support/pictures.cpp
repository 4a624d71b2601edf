#include "tests/support/pictures.h"

#include <random>

namespace qv {

void PrintTo(const HostColour& colour, std::ostream* out) {
    *out << "argb(" << +colour.alpha << ", " << +colour.red << ", " << +colour.green << ", " << +colour.blue << ")";
}

namespace test {

HostColour argb(int alpha, int red, int green, int blue) {
    return {std::uint8_t(alpha), std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue)};
}

Picture pictureOf(Size size, const std::function<HostColour(int, int)>& colourAt) {
    Picture picture(size);
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) picture.at(x, y) = colourAt(x, y);
    }
    return picture;
}

std::string pngChunk(const std::string& type, const std::string& data) {
    std::uint32_t crc = ~0u;
    for (const char c : type + data) {
        crc ^= std::uint8_t(c);
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320 : 0);
    }
    std::string chunk;
    const auto word = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) chunk += char(value >> shift);
    };
    word(std::uint32_t(data.size()));
    chunk += type + data;
    word(~crc);
    return chunk;
}

Picture noisePicture(Size size, unsigned seed) {
    std::mt19937 random(seed);
    return pictureOf(size, [&](int, int) {
        const int word = int(random());
        return argb(word, word >> 8, word >> 16, word >> 24);
    });
}

testing::AssertionResult samePicture(const Picture& actual, const Picture& expected, const Tolerance& tolerance) {
    if (actual.size() != expected.size()) return testing::AssertionFailure() << "the sizes differ";
    const HostRect area = tolerance.inside.value_or(actual.frame().extentHint);
    int differing = 0;
    testing::Message first;
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, actual.height()); ++y) {
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, actual.width()); ++x) {
            const HostColour a = actual.at(x, y);
            const HostColour e = expected.at(x, y);
            const int distance = std::max({std::abs(a.alpha - e.alpha), std::abs(a.red - e.red),
                                           std::abs(a.green - e.green), std::abs(a.blue - e.blue)});
            if (distance > tolerance.levels && differing++ == 0)
                first << "(" << x << ", " << y << ") is " << testing::PrintToString(a) << ", not "
                      << testing::PrintToString(e);
        }
    }
    if (differing == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differing << " pixels differ; " << first;
}

}  // namespace test
}  // namespace qv
