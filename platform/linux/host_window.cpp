#include "platform/host_window.h"

#include <utility>

#include "platform/linux/raster.h"

namespace qv::platform {
namespace {

Screenshot screenshotOf(const Raster& raster) {
    Screenshot shot{raster.size, {}};
    shot.pixels.reserve(raster.pixels.size());
    for (const Raster::Pixel& pixel : raster.pixels) shot.pixels.push_back(pixel.colour);
    return shot;
}

class RasterCanvas final : public Canvas {
public:
    explicit RasterCanvas(BitmapSize size) : context_(size) {}

    DeviceContext* deviceContext() override { return &context_; }
    Screenshot screenshot() const override { return screenshotOf(context_); }

private:
    DeviceContext context_;
};

class BoxCollector final : public MainWindow, public BoxParent {
public:
    void* handle() override { return static_cast<BoxParent*>(this); }
    std::vector<ShownBox> takeShownBoxes() override { return std::exchange(boxes_, {}); }
    void show(const char* title, const Raster& box) override { boxes_.push_back({title, screenshotOf(box)}); }

private:
    std::vector<ShownBox> boxes_;
};

}  // namespace

std::unique_ptr<Canvas> Canvas::create(BitmapSize size) { return std::make_unique<RasterCanvas>(size); }

std::unique_ptr<MainWindow> MainWindow::create() { return std::make_unique<BoxCollector>(); }

}  // namespace qv::platform

// For LeakSanitizer, in any program that hosts plug-ins: Mesa never frees some tables and a small record for each
// buffer it has drawn into. The library is stripped, so its name is the narrowest way to say so.
// NOLINTBEGIN(bugprone-reserved-identifier): the sanitizer looks for these names
extern "C" [[gnu::visibility("default"), gnu::used]] const char* __lsan_default_suppressions() {
    return "leak:libOSMesa.so\n";
}
// Its guess at where a loaded library keeps thread-local data is now and then wrong, and it then crashes at exit.
extern "C" [[gnu::visibility("default"), gnu::used]] const char* __lsan_default_options() {
    return "print_suppressions=0:intercept_tls_get_addr=0";
}
// NOLINTEND(bugprone-reserved-identifier)
