#include "platform/gl_surface.h"

#include <GL/osmesa.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/linux/mesa.h"
#include "platform/linux/raster.h"

namespace qv::platform {
namespace {

constexpr std::size_t mebibyte = std::size_t(1) << 20;

// Mesa's software rasteriser checks its large blocks but not all of its small ones: short of memory, a context or
// a draw can fail inside it on a block it never asked for, with no error to report. What it takes was measured under
// an address-space cap, the least room at which each step still ran, in a process with the library just loaded.

/// Loading the library and GLU, with the libraries they need, maps 184 to 187 MiB more than the process had mapped
/// before: most of it a compiler's code, which the plain rasteriser never runs.
constexpr std::size_t libraryRoom = 190 * mebibyte;
/// A context takes 768 tiles of 262,368 bytes (192 MiB) and some 5 MiB besides: 197.5 MiB at most.
constexpr std::size_t contextRoom = 200 * mebibyte;
/// A surface's first draw sets up what the rasteriser keeps for it, and the first in the process what it keeps for all:
/// 16 MiB in all for a surface of 250 x 171, 29 MiB for 1000 x 1000, of which some 14 bytes a pixel grow with it.
constexpr std::size_t firstDrawRoom = 20 * mebibyte;
/// A later draw reuses what the first kept, but may have to take again what it gave back, which others may have used.
constexpr std::size_t drawRoom = 2 * mebibyte;
constexpr std::size_t drawRoomPerPixel = 16;

/// Whether the process may map `bytes` more, in one piece. Mapped with no access, so that no memory is committed:
/// a cap on the address space counts it all the same. Another thread may take the room before the caller uses it.
bool hasRoom(std::size_t bytes) {
    void* const block = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) return false;
    munmap(block, bytes);
    return true;
}

std::size_t drawingRoom(BitmapSize size, bool first) {
    return (first ? firstDrawRoom : drawRoom) + std::size_t(size.width) * std::size_t(size.height) * drawRoomPerPixel;
}

struct DestroyContext {
    void operator()(OSMesaContext context) const { OSMesaDestroyContext(context); }
};
using Context = std::unique_ptr<std::remove_pointer_t<OSMesaContext>, DestroyContext>;

/// Null when the library gives none; throws `std::bad_alloc` when it had not the memory.
Context createContext() {
    errno = 0;
    Context context(OSMesaCreateContextExt(OSMESA_RGBA, 0, 0, 0, nullptr));
    // A block that the heap or the system refused leaves its error behind, and nothing else leaves that one.
    if (!context && errno == ENOMEM) throw std::bad_alloc();
    return context;
}

class MesaSurface final : public GlSurface {
public:
    MesaSurface(BitmapSize size, Context context) : pixels_(size), context_(std::move(context)) {}

    bool makeCurrent() override {
        const auto [width, height] = pixels_.size;
        if (!hasRoom(drawingRoom(pixels_.size, !drawn_))) throw std::bad_alloc();
        if (!OSMesaMakeCurrent(context_.get(), pixels_.pixels.data(), GL_UNSIGNED_BYTE, width, height)) return false;
        OSMesaPixelStore(OSMESA_Y_UP, 0);
        return true;
    }
    void releaseCurrent() override { OSMesaMakeCurrent(nullptr, nullptr, GL_UNSIGNED_BYTE, 0, 0); }

    DeviceContext* deviceContext() override { return &pixels_; }
    void copyTo(DeviceContext* window, int x, int y) override {
        window->paste(x, y, pixels_);
        drawn_ = true;  // only a draw that finished has set up all it keeps
    }

private:
    DeviceContext pixels_;
    Context context_;
    bool drawn_ = false;
};

}  // namespace

std::unique_ptr<GlSurface> GlSurface::create(DeviceContext* /*window*/, BitmapSize size) {
    if (size.width < 1 || size.height < 1) return nullptr;
    const std::size_t roomToDraw = contextRoom + drawingRoom(size, true);
    if (!loadMesa()) {
        // The loader tells a library that is not there from one that it could not map only in words. Where there is
        // not the room to load it and draw once, the Viewer could not have drawn with it: memory is what is short.
        if (!hasRoom(libraryRoom + roomToDraw)) throw std::bad_alloc();
        return nullptr;
    }
    // A context that could not draw once is not worth its room, and is refused as the library refuses its tiles.
    if (!hasRoom(roomToDraw)) throw std::bad_alloc();
    Context context = createContext();
    if (!context) return nullptr;
    return std::make_unique<MesaSurface>(size, std::move(context));
}

}  // namespace qv::platform
