/*
 * Checks the loading of the splash picture, the path it is looked for at and the drawing of text
 * lines. A small BMP is built in memory, written to a temporary file, loaded, drawn on a canvas
 * and read back as pixels. Cut and damaged copies go the same way and must come back as an empty
 * list.
 */
#include "host/about_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/host_window.h"

namespace qv::test {
namespace {

using platform::Rgb8;

/// 2 x 2 at 4 bits a pixel: red and blue above, blue and red below.
std::string smallBmp() {
    // The 17 words and "BM" make the 70 bytes of the first word; the pixels begin at 14 + 40 + 8 =
    // 62, after a palette of red and blue. Rows are stored from below, each padded to four bytes:
    // 0x10 is blue, red and 0x01 above it red, blue.
    const std::int32_t words[] = {70, 0, 62, 40, 2, 2, 1 | 4 << 16, 0, 0, 0, 0, 2, 0, 0xFF0000, 0x0000FF, 0x10, 0x01};
    return "BM" + std::string(reinterpret_cast<const char*>(words), sizeof words);
}

/// Empty when the file is refused.
std::vector<Rgb8> pixelsOf(const std::string& bytes) {
    const std::string path = testing::TempDir() + "about_box_test_" + std::to_string(std::random_device()()) + ".bmp";
    std::ofstream(path, std::ios::binary) << bytes;
    const auto canvas = platform::Canvas::create({2, 2});
    const platform::OwnedBitmap bitmap = loadSplashBitmap(canvas->deviceContext(), path);
    std::filesystem::remove(path);
    if (!bitmap) return {};
    platform::drawBitmap(canvas->deviceContext(), 0, 0, bitmap.get());
    return canvas->screenshot().pixels;
}

TEST(AboutBox, TakesASplashFileOnlyWhenItHoldsWhatItsHeadersPromise) {
    constexpr Rgb8 red{255, 0, 0}, blue{0, 0, 255};
    const std::string sound = smallBmp();
    EXPECT_EQ(pixelsOf(sound), (std::vector{red, blue, blue, red}));
    for (std::size_t size = 0; size < sound.size(); ++size)
        EXPECT_TRUE(pixelsOf(sound.substr(0, size)).empty()) << size;

    // Each pair is a byte offset and the word written there. A height of 3, for example, needs 3
    // rows of 4 bytes from 62, so 74 bytes where there are 70.
    const std::pair<int, std::int32_t> damages[] = {
        {10, 13}, {10, 71}, {10, -1},        {14, 12}, {14, -4}, {18, 0}, {18, 9},      {18, INT32_MAX},
        {22, 3},  {22, -3}, {22, INT32_MIN}, {28, 3},  {30, 1},  {46, 0}, {46, 1 << 30}};
    for (const auto& [offset, value] : damages) {
        std::string damaged = sound;
        std::memcpy(&damaged[offset], &value, sizeof value);
        EXPECT_TRUE(pixelsOf(damaged).empty()) << offset << ' ' << value;
    }
    EXPECT_FALSE(loadSplashBitmap(nullptr, ""));
}

TEST(AboutBox, LooksForTheSplashBesideThePlugin) {
    EXPECT_EQ(splashPathFor("C:\\Plug-ins\\Q_Soften.aex"), "C:\\Plug-ins\\Splash.bmp");
    EXPECT_EQ(splashPathFor("C:\\a/Q_Soften.aex"), "C:\\a/Splash.bmp");
    EXPECT_EQ(splashPathFor("Q_Soften.aex"), "");
}

TEST(AboutBox, ACarriageReturnAndALineFeedAreTwoBreaks) {
    const auto canvas = platform::Canvas::create({1, 1});
    // Three lines of 20 lead from 5 to 65: A, an empty one and B.
    EXPECT_EQ(drawTextLines(canvas->deviceContext(), "A\r\nB", 0, 5), 65);
    EXPECT_EQ(drawTextLines(canvas->deviceContext(), "", 0, 5), 5);
}

}  // namespace
}  // namespace qv::test
