#include "platform/modal_box.h"

#include <iterator>

#include "platform/windows/gdi.h"

namespace qv::platform {
namespace {

/// A dialog without controls, as Windows reads it from memory.
struct alignas(DWORD) DialogTemplate {
    DLGTEMPLATE dialog;
    WORD menu = 0;
    WORD windowClass = 0;
    WCHAR title[51]{};
};

/// Where the box's client area starts: in the middle of the screen, relative to its owner's client area as a
/// template's position is.
POINT centredCorner(BitmapSize size) {
    return {GetSystemMetrics(SM_CXFULLSCREEN) / 2 - size.width / 2,
            GetSystemMetrics(SM_CYFULLSCREEN) / 2 - size.height / 2};
}

DialogTemplate templateFor(const ModalBox& box) {
    // A base unit is four of the template's units across, and eight down.
    const LONG baseUnits = GetDialogBaseUnits();
    const auto across = [&](int pixels) { return short(pixels * 4 / LOWORD(baseUnits)); };
    const auto down = [&](int pixels) { return short(pixels * 8 / HIWORD(baseUnits)); };

    const POINT corner = centredCorner(box.size);
    DialogTemplate result{.dialog = {.style = WS_POPUP | DS_MODALFRAME,
                                     .x = across(corner.x),
                                     .y = down(corner.y),
                                     .cx = across(box.size.width),
                                     .cy = down(box.size.height)}};
    MultiByteToWideChar(CP_ACP, 0, box.title, -1, result.title, int(std::size(result.title)) - 1);
    return result;
}

/// Whole dialog units fall short of the box wherever a base unit does not divide its size (a base unit of 7 makes
/// 500 pixels 285 units, and those 499 pixels), so the window that the template made is given the exact client area.
void fitClientArea(HWND window, BitmapSize size) {
    POINT corner = centredCorner(size);
    if (const HWND owner = GetWindow(window, GW_OWNER)) ClientToScreen(owner, &corner);
    RECT frame{corner.x, corner.y, corner.x + size.width, corner.y + size.height};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void paint(HWND window) {
    const auto* box = reinterpret_cast<const ModalBox*>(GetWindowLongPtrA(window, DWLP_USER));
    PAINTSTRUCT painting;
    if (const HDC context = BeginPaint(window, &painting); context && box) box->paint(portable(context));
    EndPaint(window, &painting);
}

INT_PTR CALLBACK aboutDialogProc(HWND window, UINT message, WPARAM, LPARAM argument) noexcept {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(window, DWLP_USER, argument);
            fitClientArea(window, reinterpret_cast<const ModalBox*>(argument)->size);
            return TRUE;
        case WM_COMMAND:
        case WM_LBUTTONDOWN: EndDialog(window, 1); return TRUE;
        case WM_PAINT: paint(window); return FALSE;
        default: return FALSE;
    }
}

}  // namespace

int runModalBox(void* parent, const ModalBox& box) {
    const DialogTemplate form = templateFor(box);
    const INT_PTR result = DialogBoxIndirectParamA(moduleHandle, &form.dialog, static_cast<HWND>(parent),
                                                   aboutDialogProc, reinterpret_cast<LPARAM>(&box));
    return result == 1 ? 1 : -1;
}

}  // namespace qv::platform
