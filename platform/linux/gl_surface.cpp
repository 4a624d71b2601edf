#include "platform/gl_surface.h"

#include <GL/osmesa.h>

#include "platform/linux/mesa.h"
#include "platform/linux/raster.h"

namespace qv::platform {
namespace {

class MesaSurface final : public GlSurface {
public:
    explicit MesaSurface(BitmapSize size)
        : pixels_(size), context_(OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr)) {}
    MesaSurface(const MesaSurface&) = delete;
    MesaSurface& operator=(const MesaSurface&) = delete;
    ~MesaSurface() override {
        if (context_) OSMesaDestroyContext(context_);
    }

    bool hasContext() const { return context_ != nullptr; }

    bool makeCurrent() override {
        const auto [width, height] = pixels_.size;
        if (!OSMesaMakeCurrent(context_, pixels_.pixels.data(), GL_UNSIGNED_BYTE, width, height)) return false;
        OSMesaPixelStore(OSMESA_Y_UP, 0);
        return true;
    }
    void releaseCurrent() override { OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0); }

    DeviceContext* deviceContext() override { return &pixels_; }
    void copyTo(DeviceContext* window, int x, int y) override { window->paste(x, y, pixels_); }

private:
    DeviceContext pixels_;
    OSMesaContext context_;
};

}  // namespace

std::unique_ptr<GlSurface> GlSurface::create(DeviceContext* /*window*/, BitmapSize size) {
    if (size.width < 1 || size.height < 1 || !loadMesa()) return nullptr;
    auto surface = std::make_unique<MesaSurface>(size);
    if (!surface->hasContext()) return nullptr;
    return surface;
}

}  // namespace qv::platform
