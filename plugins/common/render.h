// The frame of every render: the host's values and frames on the way in, a chain of runs, the result on the way out.
#pragma once

#include <initializer_list>
#include <list>

#include "host/param_values.h"
#include "imaging/copy.h"
#include "plugins/common/groups.h"

namespace qv {

/// A frame for one of the Viewer's tabs, which bear the index of their layer parameter.
struct TabPreview {
    int tab;
    const Map8& map;
};

inline constexpr int sourceTab = 0;

/// Once anything has failed or the host has interrupted, every further step does nothing and `finish` tells why, so a
/// render reads straight through without checks.
class Render : public ParamValues {
public:
    explicit Render(const HostCall& call);
    Render(const Render&) = delete;
    Render& operator=(const Render&) = delete;
    /// Checks everything in, and tells the host which part of the output is valid.
    ~Render();

    // ---- What the host asks for

    const HostCall& call() const { return call_; }
    /// The extent hint, with its right column and bottom row.
    Rect region() const;
    /// Takes lengths, horizontal and vertical alike, from full resolution to that of this render.
    float downsample() const;
    /// The host's pixel aspect, at least 0.001.
    float pixelAspect() const;
    /// The host's pixel aspect as it stands, however narrow; 1 when the host leaves it unset.
    float hostPixelAspect() const;
    bool highQuality() const { return call_.in.quality == Quality::High; }
    /// May have a fraction. With a time step of 0, it is 0.
    double frameNumber() const;

    // ---- Frames

    Map8& output() { return output_; }
    Vec2 outputCentre() const { return Vec2{float(output_.width()), float(output_.height())} * 0.5f; }
    /// The input layer, centred on the output; with the crop window and edges of a Crops group, if one is given.
    Map8 source() const;
    Map8 source(int cropsGroup, CropPercent percent = CropPercent::Divided) const;
    /// The same for a layer parameter. Without pixels when no layer is chosen.
    Map8 matte(int layerParam, int cropsGroup, CropPercent percent = CropPercent::Divided);
    /// `matte` itself for plain luminance or when it has no pixels; else a map like it with the channel as its
    /// luminance.
    Map8 convertMatte(const Map8& matte, MatteChannel channel);

    /// A parameter at some time, until the render ends. When the host refuses, the render stops and gets a blank.
    const ParamDef& checkout(int index, std::int32_t time);
    /// For an effect that can do without: null when the host refuses.
    const ParamDef* tryCheckout(int index, std::int32_t time);

    // ---- Runs

    /// Runs an operation or generator on its maps over the region, with the pixel aspect as its scale.
    template <class Run, class... Maps>
    void run(Run&& operation, Maps&... maps) {
        runOver(region(), operation, maps...);
    }
    template <class Run, class... Maps>
    void runOver(const Rect& area, Run&& operation, Maps&... maps) {
        operation.setPixelAspect(pixelAspect());
        runStep(state_, area, operation, maps...);
    }

    /// Gives `map` the axes of `like` and pixels of its own; without memory, stops the render and returns false.
    template <class T>
    bool allocate(PixelMap<T>& map, const Map& like) {
        return !stopped() && state_.allocate(map, like);
    }

    void blend(int blendingGroup, const Map8& source);
    void processAlpha(int param, const Map8& source);

    HostAbortRecord& abortRecord() { return abort_; }
    bool stopped() const { return abort_.stopped(); }

    // ---- The end

    /// Whether a render that was stopped still shows what it has.
    enum class Previews { OnSuccess, Always };

    /// Hands the output and `tabs` to the Viewer, and returns the render's result.
    [[nodiscard]] HostError finish(std::initializer_list<TabPreview> tabs, Previews previews = Previews::OnSuccess);

private:
    HostError checkoutInto(int index, std::int32_t time);
    Map8 centred(const Frame& frame) const;

    HostCall call_;
    HostAbortRecord abort_;
    ProcessState state_;
    Map8 output_;
    std::list<ParamDef> checkouts_;
};

}  // namespace qv
