// What the options of `qhost render` describe: an effect on a clip, with its settings, and the files to write.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standin/errors.h"
#include "standin/instance.h"
#include "standin/qhost/staged_file.h"

namespace qv::standin {

/// As typed. An empty text is an option that was not given.
struct JobOptions {
    std::string plugin;
    std::string input;
    std::string output;
    std::string frame;
    std::string frames;
    std::vector<std::string> settings;
    std::vector<std::string> keys;
    std::string quality = "high";
    std::string downsample = "1";
    std::string pixelAspect = "1/1";
    std::string extent;
    std::string timedRenders;
};

/// The whole numbers of an option such as `--extent 0,0,10,10`; `form` is how the option's value is written.
/// Throws `BadInput`.
std::vector<int> readIntegers(const std::string& option, const std::string& form, const std::string& text, int min,
                              int max);

/// Throws `BadInput` unless every option is right. The plug-in's polls see a signal that asks qhost to stop.
class Job {
public:
    explicit Job(const JobOptions& options);
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    Instance& instance() { return instance_; }
    int firstFrame() const { return firstFrame_; }
    int lastFrame() const { return lastFrame_; }
    int timedRenders() const { return timedRenders_; }

    /// Writes a frame's picture and puts it in place at once, so that a job that is stopped or fails later keeps it;
    /// with `holdBack`, at `commit`. No file is seen half-written under its name, and a job leaves none behind.
    void write(int frame, const Picture& picture, bool holdBack = false);
    /// Puts the frame that was held back in place.
    void commit();

    /// Once a signal has asked qhost to stop, keeps the frames already written and throws `Interrupted`, which says
    /// which they are.
    void stopIfInterrupted();
    /// Throws the exception under way again, as one of its kind that also says which frames were kept, if any were.
    /// Call it in a handler of the job's failure.
    [[noreturn]] void failSayingWhatWasKept() const;
    /// Returns what `work` returns. A plug-in that a signal stops gives up through its abort path, and whatever `work`
    /// then throws becomes `Interrupted`.
    template <class Work>
    decltype(auto) unlessInterrupted(Work&& work) {
        try {
            return work();
        } catch (const Interrupted&) {
            throw;
        } catch (...) {
            stopIfInterrupted();
            throw;
        }
    }

private:
    void readFrames(const JobOptions& options);
    /// Throws `BadInput` where a frame's file is a folder or a folder may not be written.
    void checkOutput() const;
    /// Which frames are in place, in words; at least one is.
    std::string framesKept() const;

    Plugin plugin_;
    Instance instance_;
    FramePattern output_;
    PictureFormat format_;
    int firstFrame_ = 0;
    int lastFrame_ = 0;
    int timedRenders_ = 0;
    std::optional<StagedFile> heldBack_;
    int framesInPlace_ = 0;
};

}  // namespace qv::standin
