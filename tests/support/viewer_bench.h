// A Viewer without a plug-in: a scene over a black preview, at one Viewer pixel to the layer's, and numbered
// parameters.
#pragma once

#include <array>
#include <map>

#include "plugins/common/scene.h"
#include "standin/effect_window.h"
#include "tests/support/maps.h"

namespace qv::test {

class ViewerBench {
public:
    /// Points are given from the origin of `Scene::centred`, y upwards.
    static constexpr Vec2 centre{125, 108};
    static constexpr platform::BitmapSize size{250, 218};

    /// `tell(scene)` builds the scene; `values` are the first values of parameters 1, 2 and so on.
    template <class Tell>
    ViewerBench(Tell tell, const std::vector<double>& values) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            list_[i] = &params[i];
            params[i].name[0] = char('A' + i);
        }
        for (std::size_t i = 1; const double value : values) params[i++].value() = Fixed(value * fixedOne);

        Scene scene(0);
        tell(scene);
        viewer = scene.finish().first;
        viewer->setHostRecords({in, out_, list_.data()}, &event_);
        viewer->updateOutputPreview(in, mapOf(248, 186, [](int, int) { return Pixel8{}; }));
        viewer->setWindowRect(Rect::ofSize(size.width, size.height));
        platform::fillArea(canvas_->deviceContext(), 0, 0, size, standin::EffectWindow::background);
        redraw();
    }

    void redraw() {
        viewer->refreshControls();
        viewer->draw();
    }

    void send(UiEventKind kind, Vec2 at) {
        if (viewer->deliverEvent(UiEvent(kind, at + centre))) viewer->draw();
    }
    void hover(Vec2 at) { send(UiEventKind::PointerMoved, at); }

    /// The parameters that it wrote, with their values.
    std::map<int, double> drag(Vec2 from, Vec2 to) {
        send(UiEventKind::ButtonDown, from);
        send(UiEventKind::PointerMoved, to);
        send(UiEventKind::ButtonUp, to);
        redraw();
        std::map<int, double> written;
        for (int i = 0; i < int(params.size()); ++i) {
            if (std::exchange(params[i].changeFlags, {}) != ChangeFlag::None) written[i] = viewer->paramValue(i);
        }
        return written;
    }

    Picture picture() const { return standin::toPicture(canvas_->screenshot()); }

    /// Whether a pixel within two of the point has that colour.
    bool shows(UiColour colour, Vec2 at) const {
        const auto matches = [](int level, float wanted) { return std::abs(float(level) - wanted * 255) <= 1; };
        const int x = toInt(at.x + centre.x), y = size.height - 1 - toInt(at.y + centre.y);
        for (int i = 0; i < 25; ++i) {
            const auto [red, green, blue] =
                platform::pixelColour(canvas_->deviceContext(), x + i % 5 - 2, y + i / 5 - 2);
            if (matches(red, colour.red) && matches(green, colour.green) && matches(blue, colour.blue)) return true;
        }
        return false;
    }

    InData in{.extentHint = {0, 0, 248, 186}};
    std::array<ParamDef, 12> params{};
    std::unique_ptr<Viewer> viewer;

private:
    std::unique_ptr<platform::Canvas> canvas_ = platform::Canvas::create(size);
    std::array<ParamDef*, 12> list_{};
    OutData out_{};
    EventContext context_{.drawingPort = canvas_->deviceContext()};
    EventContext* contextPointer_ = &context_;
    EventRecord event_{.context = &contextPointer_, .drawingData = [](void* port, DrawingData, void** result) {
                           *result = port;
                           return HostError::None;
                       }};
};

}  // namespace qv::test
