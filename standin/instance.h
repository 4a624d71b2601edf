// An effect applied to a clip: its parameter values, its sequence data, and the commands that concern it.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <list>

#include "standin/param_track.h"

namespace qv::standin {

struct RenderOptions {
    Quality quality = Quality::High;
    /// The pictures are this many times smaller than the footage they stand for.
    int downsample = 1;
    PixelAspectRatio pixelAspect{1, 1};
    /// The whole output, unless given.
    std::optional<HostRect> extent;
    std::int32_t timeStep = 1001;
    std::uint32_t timeScale = 30000;
};

/// Every function throws `PluginError` when the plug-in answers with an error.
class Instance {
public:
    Instance(Plugin& plugin, std::shared_ptr<Clip> input);
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
    ~Instance();

    RenderOptions options;
    /// Asked at each of the plug-in's polls; an error interrupts it.
    std::function<HostError()> onProgress;
    /// Asked at each checkout; an error refuses it.
    std::function<HostError()> onCheckout;

    Plugin& plugin() const { return *owner_.plugin; }
    Size inputSize() const { return input_->size(); }

    // ---- Parameters

    /// Changes a value as the user would, and tells the plug-in.
    void set(int index, ParamValue value, std::optional<int> keyframe = {});
    ParamValue value(int index, int frame = 0) const;

    // ---- Commands

    /// Onto transparent black of the input's size.
    Picture render(int frame = 0);
    void render(int frame, Picture& output);

    /// The sequence data as a project stores it. The instance goes on from those bytes, as it does in a host.
    Bytes save();
    /// Puts stored bytes in place of the sequence data.
    void load(const Bytes& flat);

    struct Reply {
        OutData out;
        /// The parameters that the plug-in marked as changed. Those keep their new values; no others do.
        std::vector<int> changed;
        /// Inside the plug-in's `main`.
        std::chrono::duration<double, std::milli> duration;
    };

    /// Sends any command, with the parameter values of `frame`.
    Reply send(Command command, int frame, void* extra = nullptr, Frame* output = nullptr);

    // ---- What the plug-in has done

    const Reply& lastReply() const { return reply_; }
    std::size_t openCheckouts() const { return checkouts_.size(); }
    /// The controls it has asked to have redrawn, with the values they then showed.
    const std::vector<std::pair<int, ParamValue>>& redrawn() const { return redrawn_; }

private:
    friend struct InstanceCallbacks;

    InData inData(int frame, const Frame* output);
    void sendBare(Command command);
    void dropSequence();

    EffectOwner owner_;
    std::shared_ptr<Clip> input_;
    std::vector<ParamTrack> tracks_;
    Handle sequenceData_ = nullptr;
    bool keying_ = false;  // the change that the plug-in is told of was a keyframe, so its own changes are too

    Reply reply_{};
    std::list<BoundParam> checkouts_;
    std::vector<std::pair<int, ParamValue>> redrawn_;
    std::exception_ptr callbackFailure_;
};

}  // namespace qv::standin
