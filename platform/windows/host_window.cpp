/*
 * Gives plug-ins a canvas to draw on and a window to own their dialogs, and records what those
 * dialogs show. When a modal dialog goes idle, its owner's window procedure copies the dialog's
 * client area into a canvas, stores the picture with the title, and posts a click meant to close
 * it. The pictures gather until takeShownBoxes empties the list.
 */
#include "platform/host_window.h"

#include <stdexcept>
#include <utility>

#include "platform/windows/gdi.h"

namespace qv::platform {
namespace {

class DibCanvas final : public Canvas {
public:
    explicit DibCanvas(BitmapSize size) : surface_(nullptr, size) {
        if (!surface_) throw std::runtime_error("Windows has no bitmap to give");
    }

    DeviceContext* deviceContext() override { return portable(surface_.context()); }

    Screenshot screenshot() const override {
        GdiFlush();
        const auto [width, height] = surface_.size();
        Screenshot shot{surface_.size(), {}};
        // The surface keeps its bottom row first and a screenshot its top row: with a height of 3,
        // row 2 is read first.
        for (int y = height - 1; y >= 0; --y) {
            for (const RGBQUAD& pixel : std::span(surface_.pixels() + y * width, std::size_t(width)))
                shot.pixels.push_back({pixel.rgbRed, pixel.rgbGreen, pixel.rgbBlue});
        }
        return shot;
    }

private:
    DibSurface surface_;
};

ShownBox photograph(HWND box) {
    char title[64]{};
    GetWindowTextA(box, title, sizeof title);
    RECT area{};
    GetClientRect(box, &area);
    DibCanvas canvas({area.right, area.bottom});

    // Has any pending painting done now, before the pixels are copied.
    UpdateWindow(box);
    const HDC shown = GetDC(box);
    BitBlt(native(canvas.deviceContext()), 0, 0, area.right, area.bottom, shown, 0, 0, SRCCOPY);
    ReleaseDC(box, shown);
    return {title, canvas.screenshot()};
}

/// A hidden window, made when a plug-in first asks for it, so that rendering needs no display.
class BoxOwner final : public MainWindow {
public:
    void* handle() override {
        if (window_) return window_.get();
        window_.reset(CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
        // The pointer is stored before the procedure is replaced, because the procedure reads it
        // to find the list of boxes.
        SetWindowLongPtrA(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrA(window_.get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&procedure));
        return window_.get();
    }

    std::vector<ShownBox> takeShownBoxes() override { return std::exchange(boxes_, {}); }

private:
    /// A modal dialog tells its owner when it has nothing left to do but wait for the user.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM what, LPARAM argument) noexcept {
        if (message != WM_ENTERIDLE || what != MSGF_DIALOGBOX) return DefWindowProcA(window, message, what, argument);
        const auto box = reinterpret_cast<HWND>(argument);
        reinterpret_cast<BoxOwner*>(GetWindowLongPtrA(window, GWLP_USERDATA))->boxes_.push_back(photograph(box));
        // Posted, not sent, so the click waits in the queue until this handler has returned and
        // the dialog's own loop fetches it.
        PostMessageA(box, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        return 0;
    }

    std::vector<ShownBox> boxes_;
    Owned<HWND, DestroyWindow> window_;
};

}  // namespace

std::unique_ptr<Canvas> Canvas::create(BitmapSize size) { return std::make_unique<DibCanvas>(size); }

std::unique_ptr<MainWindow> MainWindow::create() { return std::make_unique<BoxOwner>(); }

}  // namespace qv::platform
