#include "standin/instance.h"

#include <algorithm>
#include <utility>

#include "standin/errors.h"
#include "standin/instance_callbacks.h"
#include "standin/memory.h"

namespace qv::standin {
namespace {

/// A handle may be dragged further than its slider allows.
void limitToValidRange(ParamDef& param) {
    if (param.type == ParamType::Slider || param.type == ParamType::FixedSlider)
        param.value() = std::clamp(param.value(), param.slider.validMin, param.slider.validMax);
}

}  // namespace

Instance::Instance(Plugin& plugin, std::shared_ptr<Clip> input) : owner_{&plugin, this}, input_(std::move(input)) {
    for (std::size_t i = 0; i < plugin.params().size(); ++i) tracks_.emplace_back(plugin, int(i), input_->size());
    tracks_[0].set(input_, {});
    sendBare(Command::SequenceSetup);
}

Instance::~Instance() {
    try {
        dropSequence();
    } catch (const PluginError&) {
        // A host has nobody left to tell.
    }
}

InData Instance::inData(int frame, const Frame* output) {
    const Size size = output ? Size{output->width, output->height} : inputSize();
    InData in = plugin().baseInData();
    InstanceCallbacks::install(in);
    in.effect = &owner_;
    in.quality = options.quality;
    in.currentTime = frame * options.timeStep;
    in.timeStep = options.timeStep;
    in.totalTime = input_->length() * options.timeStep;
    in.timeScale = options.timeScale;
    in.width = inputSize().width * options.downsample;
    in.height = inputSize().height * options.downsample;
    in.extentHint = options.extent.value_or(HostRect{0, 0, std::int16_t(size.width), std::int16_t(size.height)});
    in.downsampleX = in.downsampleY = {1, std::uint32_t(options.downsample)};
    in.pixelAspect = options.pixelAspect;
    in.sequenceData = sequenceData_;
    return in;
}

/// The sequence commands come without parameters, and may replace the sequence data.
void Instance::sendBare(Command command) {
    OutData out{};
    plugin().send(command, inData(0, nullptr), out);
    sequenceData_ = out.sequenceData;
}

void Instance::dropSequence() {
    const Handle handle = sequenceData_;
    if (!handle) return;
    sendBare(Command::SequenceSetdown);
    HostMemory::get().dispose(handle);
}

Instance::Reply Instance::send(Command command, int frame, void* extra, Frame* output) {
    const bool keying = std::exchange(keying_, false);
    std::vector<BoundParam> bound;
    std::vector<ParamDef*> params;
    bound.reserve(tracks_.size());
    for (const ParamTrack& track : tracks_) params.push_back(&bound.emplace_back(track.bind(frame)).def);

    reply_ = {};
    std::exception_ptr failure;
    const auto start = std::chrono::steady_clock::now();
    try {
        plugin().send(command, inData(frame, output), reply_.out, params.data(), output, extra);
    } catch (const PluginError&) {
        failure = std::current_exception();
    }
    reply_.duration = std::chrono::steady_clock::now() - start;
    if (callbackFailure_) failure = std::exchange(callbackFailure_, nullptr);
    if (failure) std::rethrow_exception(failure);

    for (std::size_t i = 1; i < tracks_.size(); ++i) {
        if (!has(params[i]->changeFlags, ChangeFlag::ValueChanged)) continue;
        limitToValidRange(*params[i]);
        const bool asKeyframe = keying || !tracks_[i].keyframes().empty();
        tracks_[i].set(tracks_[i].valueIn(*params[i]), asKeyframe ? std::optional(frame) : std::nullopt);
        reply_.changed.push_back(int(i));
    }
    return reply_;
}

void Instance::set(int index, ParamValue value, std::optional<int> keyframe) {
    tracks_.at(index).set(std::move(value), keyframe);
    ParamChange change{index};
    keying_ = keyframe.has_value();
    send(Command::ParamChanged, keyframe.value_or(0), &change);
}

ParamValue Instance::value(int index, int frame) const {
    const ParamTrack& track = tracks_.at(index);
    return track.valueIn(track.bind(frame).def);
}

Picture Instance::render(int frame) {
    Picture output(inputSize());
    render(frame, output);
    return output;
}

void Instance::render(int frame, Picture& output) {
    Frame target = output.frame();
    send(Command::Render, frame, nullptr, &target);
}

Bytes Instance::save() {
    sendBare(Command::SequenceFlatten);
    const auto* data = static_cast<const std::uint8_t*>(*sequenceData_);
    Bytes flat(data, data + HostMemory::get().sizeOf(sequenceData_));
    sendBare(Command::SequenceResetup);
    return flat;
}

void Instance::load(const Bytes& flat) {
    dropSequence();
    sequenceData_ = HostMemory::get().allocate(flat.size());
    if (!sequenceData_) throw std::bad_alloc();
    std::copy(flat.begin(), flat.end(), static_cast<std::uint8_t*>(*sequenceData_));
    sendBare(Command::SequenceResetup);
}

}  // namespace qv::standin
