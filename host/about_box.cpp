/*
 * Shows a modal box that paints a picture from the plug-in's folder and lays text over it. The
 * texts and the picture's path are gathered once, before the box opens, whereas the picture itself
 * is read again at each paint. A picture that cannot be loaded is no error: the loader returns
 * null and the text appears on plain white.
 */
#include "host/about_box.h"

#include <cstdio>
#include <new>
#include <vector>

#include "host/global_record.h"
#include "platform/modal_box.h"
#include "platform/resources.h"

namespace qv {
namespace {

constexpr platform::BitmapSize boxSize{500, 500};
constexpr int leftMargin = 90;
// Also the distance of the version line from the bottom: 500 - 80 puts it at y = 420.
constexpr int topMargin = 80;
constexpr int lineHeight = 20;
constexpr platform::FontChoice textFont{.face = "terminal", .height = 16, .weight = 550};

constexpr std::size_t longestDescription = 2047;
constexpr std::string_view versionLine = "Version 1.0v1";

/// Empty when the file cannot be read, or is far larger than any splash picture.
std::vector<std::uint8_t> readSplashFile(const std::string& path) {
    constexpr long largest = 64 << 20;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    // Becomes 0 when the file does not open or seek, and ftell gives -1 on failure; the next test
    // catches both.
    const long size = file && std::fseek(file.get(), 0, SEEK_END) == 0 ? std::ftell(file.get()) : 0;
    if (size <= 0 || size > largest) return {};
    std::rewind(file.get());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // After a short read this trims the buffer, so that the parser gets no bytes that did not come
    // from the file.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    return bytes;
}

struct AboutPage {
    std::string splashPath, credits, description;

    void paint(platform::DeviceContext* context) const {
        platform::fillArea(context, 0, 0, boxSize, {255, 255, 255});
        if (const auto splash = loadSplashBitmap(context, splashPath))
            platform::drawBitmap(context, 0, 0, splash.get());
        // With one line each for name and category, drawn at y = 100 and 120, this is 140, and the
        // description starts at 160.
        const int belowCredits = drawTextLines(context, credits, leftMargin, topMargin + lineHeight);
        drawTextLines(context, description, leftMargin, belowCredits + lineHeight);
        platform::drawText(context, leftMargin, boxSize.height - topMargin, versionLine, textFont);
    }
};

int runAboutDialog(const InData& in, const EffectInfo& info, void* parent) {
    const GlobalRecord* global = getGlobalRecord(in);
    const AboutPage page{
        .splashPath = splashPathFor(global ? global->path : ""),
        .credits = std::string(info.name) + '\r' + std::string(info.category),
        .description = platform::loadStringResource(platform::descriptionStringId, longestDescription)};
    return platform::runModalBox(parent, {"About...", boxSize, [&](auto* context) { page.paint(context); }});
}

}  // namespace

HostError showAbout(const HostCall& call, const EffectInfo& info) {
    void* mainWindow = nullptr;
    const HostError error = call.in.utilities->platformData(call.in.effect, PlatformData::MainWindow, &mainWindow);
    // The box opens even if the window could not be fetched; the error is passed on afterwards.
    runAboutDialog(call.in, info, mainWindow);
    call.in.utilities->print(call.out.message, "%s", "");
    return error;
}

std::string splashPathFor(std::string_view pluginPath) {
    const std::size_t separator = pluginPath.find_last_of("\\/");
    if (separator == std::string_view::npos) return {};
    // The separator is kept: "fx/warp.dll" gives "fx/Splash.bmp".
    return std::string(pluginPath.substr(0, separator + 1)) + "Splash.bmp";
}

// The handler spans the whole body, so running out of memory while reading or parsing costs only
// the picture, not the box.
platform::OwnedBitmap loadSplashBitmap(platform::DeviceContext* context, const std::string& path) try {
    const std::vector<std::uint8_t> file = readSplashFile(path);
    const std::optional<platform::Dib> dib = platform::parseBmpFile(file);
    return platform::OwnedBitmap(dib ? platform::createBitmap(context, *dib) : nullptr);
} catch (const std::bad_alloc&) {
    return nullptr;
}

int drawTextLines(platform::DeviceContext* context, std::string_view text, int x, int y) {
    for (; !text.empty(); y += lineHeight) {
        const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
        if (!line.empty()) platform::drawText(context, x, y, line, textFont);
        // Drops the line and its end; the last line may have no end, hence the min. From y = 100,
        // "ab\r\ncd" is drawn at 100 and 140, since the pair ends two lines, and 160 is returned.
        text.remove_prefix(std::min(line.size() + 1, text.size()));
    }
    return y;
}

}  // namespace qv
