/*
 * Turns the typed options into a loaded plug-in, an instance with its settings and a range of
 * frames, then manages the files that the frames are written to. The constructor checks the
 * options and the output places before a frame is rendered. After that, `write` stages a picture
 * and `commit` puts it in place and counts it. That count lets an interruption or a failure say
 * which frames were kept, and it relies on frames being written in order from the first.
 */
#include "standin/qhost/job.h"

#include <algorithm>

#include "platform/interruption.h"
#include "standin/errors.h"
#include "standin/param_text.h"

namespace qv::standin {
namespace {

// At a time step of 1001, this frame's time still fits 32 bits with room to spare.
constexpr int lastPossibleFrame = 1'000'000;

RenderOptions readRenderOptions(const JobOptions& options, Size frame) {
    if (options.quality != "high" && options.quality != "draft")
        throw BadInput("--quality takes high or draft, not '" + options.quality + "'");
    // The lower limit of 1 keeps both parts of the ratio above zero.
    const auto aspect = readIntegers("--pixel-aspect", "N/D", options.pixelAspect, 1, 1'000'000);
    RenderOptions render{.quality = options.quality == "high" ? Quality::High : Quality::Draft,
                         .downsample = readIntegers("--downsample", "N", options.downsample, 1, 1000)[0],
                         .pixelAspect = {aspect[0], aspect[1]}};
    if (options.extent.empty()) return render;

    const auto e =
        readIntegers("--extent", "LEFT,TOP,RIGHT,BOTTOM", options.extent, -Picture::largestSide, Picture::largestSide);
    // Equal edges pass, so an extent without area, such as 5,5,5,5, is accepted if it lies within
    // the frame.
    if (e[0] > e[2] || e[1] > e[3])
        throw BadInput("--extent needs LEFT <= RIGHT and TOP <= BOTTOM, not '" + options.extent + "'");
    // RIGHT and BOTTOM are exclusive. On a frame 100 wide, a LEFT of 99 still overlaps and 100
    // does not; a RIGHT of 1 overlaps and 0 does not.
    if (e[2] <= 0 || e[3] <= 0 || e[0] >= frame.width || e[1] >= frame.height) {
        throw BadInput("--extent must overlap the frame, 0,0," + std::to_string(frame.width) + ',' +
                       std::to_string(frame.height) + ", not lie wholly outside it as '" + options.extent + "' does");
    }
    // The casts keep the values only as long as `Picture::largestSide`, the limit they were read
    // with, fits 16 bits.
    render.extent = HostRect{std::int16_t(e[0]), std::int16_t(e[1]), std::int16_t(e[2]), std::int16_t(e[3])};
    return render;
}

// Splits at the first colon, so `12:A=3` sets `A=3` at frame 12, and later colons belong to the
// setting.
void applyKey(Instance& instance, const std::string& key) {
    const std::size_t colon = key.find(':');
    const auto frame = parseIntegers(std::string_view(key).substr(0, colon), ',', 1, 0, lastPossibleFrame);
    // Without a colon, `substr` yields the whole text, so a bare `12` parses as a frame and needs
    // the second test. It must precede the split below, where `npos + 1` would wrap to 0.
    if (!frame || colon == std::string::npos) {
        throw BadInput("--key takes FRAME:KEY=VALUE with a FRAME from 0 to " + std::to_string(lastPossibleFrame) +
                       ", not '" + key + "'");
    }
    applySetting(instance, std::string_view(key).substr(colon + 1), frame->front());
}

}  // namespace

// `form` steers the parsing as well as the message: its first separator and the number of times
// that occurs set what is expected. `N/D` means two numbers around a slash, and `N` a single one.
// Callers index the result by that count.
std::vector<int> readIntegers(const std::string& option, const std::string& form, const std::string& text, int min,
                              int max) {
    const std::size_t at = form.find_first_of(",/-");
    const char separator = at == std::string::npos ? ',' : form[at];
    const auto count = std::count(form.begin(), form.end(), separator) + 1;
    if (auto numbers = parseIntegers(text, separator, count, min, max)) return std::move(*numbers);
    throw BadInput(option + " takes " + form + " in whole numbers from " + std::to_string(min) + " to " +
                   std::to_string(max) + ", not '" + text + "'");
}

Job::Job(const JobOptions& options)
    : plugin_(findPlugin(pluginFolder(), options.plugin)),
      instance_(plugin_, options.input.empty() ? builtInClip() : Clip::open(options.input)),
      output_(options.output),
      format_(formatOf(options.output)) {
    // Hands the plug-in an error at its next poll once a signal has come, so a long render can
    // give up early.
    instance_.onProgress = [] { return platform::interruption() != 0 ? userCancelled : HostError::None; };
    // The frames must be known before `checkOutput` walks through them.
    readFrames(options);
    if (!options.timedRenders.empty()) timedRenders_ = readIntegers("--time", "N", options.timedRenders, 1, 100'000)[0];
    instance_.options = readRenderOptions(options, instance_.inputSize());
    for (const std::string& setting : options.settings) applySetting(instance_, setting);
    for (const std::string& key : options.keys) applyKey(instance_, key);
    checkOutput();
}

// Each frame is put in place once it is written, so a folder in the way of a later one, or one that may not be
// written, would fail the job once the first were in place, and of any one only after its render.
void Job::checkOutput() const {
    std::filesystem::path folder;
    for (int frame = firstFrame_; frame <= lastFrame_; ++frame) {
        const std::filesystem::path file = output_.fileFor(frame);
        std::error_code ignored;
        // An error counts as not being a folder, so a file that does not exist yet passes.
        if (std::filesystem::is_directory(file, ignored))
            throwCannotWrite(file, std::make_error_code(std::errc::is_a_directory));
        // The folder's part of the pattern, if it has one, changes with the frame's number.
        if (frame == firstFrame_ || file.parent_path() != folder) {
            // A folder is tried once for a run of frames that share it. The first frame is tried
            // regardless, since a bare file name has an empty parent path, equal to the initial
            // `folder`.
            folder = file.parent_path();
            StagedFile::tryFolder(file);
        }
    }
}

// With neither option given, the range stays at frame 0 alone.
void Job::readFrames(const JobOptions& options) {
    if (!options.frame.empty())
        firstFrame_ = lastFrame_ = readIntegers("--frame", "N", options.frame, 0, lastPossibleFrame)[0];
    if (options.frames.empty()) return;

    if (!options.frame.empty()) throw BadInput("give either --frame or --frames, not both");
    const auto range = readIntegers("--frames", "A-B", options.frames, 0, lastPossibleFrame);
    firstFrame_ = range[0];
    lastFrame_ = range[1];
    if (firstFrame_ > lastFrame_) throw BadInput("--frames needs A <= B, not '" + options.frames + "'");
    // Without a number in the name, each frame would replace the one before. A range of one frame,
    // such as 5-5, needs the pattern too.
    if (!output_.hasNumber()) throw BadInput("with --frames the output must be a pattern such as out_%03d.png");
}

void Job::write(int frame, const Picture& picture, bool holdBack) {
    const std::filesystem::path file = output_.fileFor(frame);
    // One staging file at a time: the one held back is the last.
    commit();
    whileDoing("writing '" + file.string() + "'", [&] { heldBack_.emplace(file, picture, format_); });
    if (!holdBack) commit();
}

// Does nothing when no frame is held back, so callers need not check. A failed file is dropped,
// which keeps a later call from trying it again, and only a file in place is counted.
void Job::commit() {
    if (!heldBack_) return;
    try {
        heldBack_->putInPlace();
    } catch (...) {
        heldBack_.reset();
        throw;
    }
    heldBack_.reset();
    ++framesInPlace_;
}

void Job::stopIfInterrupted() {
    const int signal = platform::interruption();
    if (signal == 0) return;
    // A frame held back is already finished, so it is put in place and counted before the message
    // is chosen.
    commit();
    if (framesInPlace_ == 0) throw Interrupted(signal, "interrupted before a frame was finished; nothing was written");
    throw Interrupted(signal, "interrupted; " + framesKept());
}

// The bare `throw` picks up the exception being handled; with none, the program would terminate.
// `BadInput` keeps its type, while other standard exceptions become a plain `std::runtime_error`
// once a frame is in place.
void Job::failSayingWhatWasKept() const {
    try {
        throw;
    } catch (const Interrupted&) {
        throw;
    } catch (const std::bad_alloc&) {
        // Passed on as it is, since a longer message would itself need memory.
        throw;
    } catch (const BadInput& error) {
        if (framesInPlace_ == 0) throw;
        throw BadInput(error.what() + ("; " + framesKept()));
    } catch (const std::exception& error) {
        if (framesInPlace_ == 0) throw;
        throw std::runtime_error(error.what() + ("; " + framesKept()));
    }
}

// With a first frame of 10 and three in place, the last is 10 + 3 - 1 = 12.
std::string Job::framesKept() const {
    // The frames are written in order from the first.
    const std::string first = output_.fileFor(firstFrame_).string(),
                      last = output_.fileFor(firstFrame_ + framesInPlace_ - 1).string();
    if (framesInPlace_ == 1) return "'" + last + "' was finished and is kept";
    return "the " + std::to_string(framesInPlace_) + " frames that were finished are kept, '" + first + "' to '" +
           last + "'";
}

}  // namespace qv::standin
