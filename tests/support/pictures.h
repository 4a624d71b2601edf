// Making small pictures and comparing them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "standin/picture.h"

namespace qv {

void PrintTo(const HostColour& colour, std::ostream* out);

namespace test {

using standin::Picture;
using standin::Size;

/// Each value's low byte.
HostColour argb(int alpha, int red, int green, int blue);
inline HostColour grey(int level) { return argb(255, level, level, level); }

Picture pictureOf(Size size, const std::function<HostColour(int x, int y)>& colourAt);
/// Random in all four channels, and the same for the same seed.
Picture noisePicture(Size size, unsigned seed = 1);

/// A chunk of a PNG file made by hand: its length, type, data and checksum.
std::string pngChunk(const std::string& type, const std::string& data);
inline const std::string pngSignature("\x89PNG\r\n\x1a\n", 8);

struct Tolerance {
    int levels = 0;
    /// Compare only here; right and bottom are exclusive.
    std::optional<HostRect> inside;
};

/// For `EXPECT_TRUE`; a failure tells how many pixels differ, and the first.
testing::AssertionResult samePicture(const Picture& actual, const Picture& expected, const Tolerance& tolerance = {});

}  // namespace test
}  // namespace qv
