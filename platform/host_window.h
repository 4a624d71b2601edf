// The windows of a host that nobody watches: the host's side, used by the stand-in host.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace qv::platform {

struct Screenshot {
    BitmapSize size;
    std::vector<Rgb8> pixels;  ///< top row first
};

/// What a plug-in draws its controls on.
class Canvas {
public:
    static std::unique_ptr<Canvas> create(BitmapSize size);

    virtual ~Canvas() = default;

    virtual DeviceContext* deviceContext() = 0;
    virtual Screenshot screenshot() const = 0;
};

struct ShownBox {
    std::string title;
    Screenshot picture;
};

/// The parent of a plug-in's modal boxes. It lets each paint itself, takes its picture and closes it with a click.
class MainWindow {
public:
    static std::unique_ptr<MainWindow> create();

    virtual ~MainWindow() = default;

    /// What the host answers for `PlatformData::MainWindow`.
    virtual void* handle() = 0;
    /// The boxes shown since the last call.
    virtual std::vector<ShownBox> takeShownBoxes() = 0;
};

}  // namespace qv::platform
