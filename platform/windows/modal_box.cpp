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

DialogTemplate templateFor(const ModalBox& box) {
    // A base unit is four of the template's units across, and eight down.
    const LONG baseUnits = GetDialogBaseUnits();
    const auto across = [&](int pixels) { return short(pixels * 4 / LOWORD(baseUnits)); };
    const auto down = [&](int pixels) { return short(pixels * 8 / HIWORD(baseUnits)); };

    const auto [width, height] = box.size;
    DialogTemplate result{.dialog = {.style = WS_POPUP | DS_MODALFRAME,
                                     .x = across(GetSystemMetrics(SM_CXFULLSCREEN) / 2 - width / 2),
                                     .y = down(GetSystemMetrics(SM_CYFULLSCREEN) / 2 - height / 2),
                                     .cx = across(width),
                                     .cy = down(height)}};
    MultiByteToWideChar(CP_ACP, 0, box.title, -1, result.title, int(std::size(result.title)) - 1);
    return result;
}

void paint(HWND window) {
    const auto* box = reinterpret_cast<const ModalBox*>(GetWindowLongPtrA(window, DWLP_USER));
    PAINTSTRUCT painting;
    if (const HDC context = BeginPaint(window, &painting); context && box) box->paint(portable(context));
    EndPaint(window, &painting);
}

INT_PTR CALLBACK aboutDialogProc(HWND window, UINT message, WPARAM, LPARAM argument) noexcept {
    switch (message) {
        case WM_INITDIALOG: SetWindowLongPtrA(window, DWLP_USER, argument); return TRUE;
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
