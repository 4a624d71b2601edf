#include "standin/qhost/commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "standin/effect_window.h"
#include "standin/errors.h"
#include "standin/param_text.h"

namespace qv::standin {
namespace {

double medianRenderTime(Job& job, int frame, int renders) {
    Instance& instance = job.instance();
    Picture output(instance.inputSize());
    std::vector<double> times;
    for (int i = 0; i < renders; ++i) {
        job.stopIfInterrupted();
        instance.render(frame, output);
        times.push_back(instance.lastReply().duration.count());
    }
    std::sort(times.begin(), times.end());
    return (times[(times.size() - 1) / 2] + times[times.size() / 2]) / 2;
}

/// Writes `pictureOf(frame)` for each of the job's frames, and puts each in place once it is written; `making` is what
/// that does, as "rendering". What is printed, the median time of the last frame and then `report`, must reach
/// standard output before the last is put in place, so a command whose words are lost leaves none of its own file.
void writeFrames(Job& job, const std::string& making, const std::function<Picture(int)>& pictureOf,
                 const std::string& report = "") try {
    const int count = job.lastFrame() - job.firstFrame() + 1;
    const bool showProgress = count > 1 && isatty(STDERR_FILENO);
    for (int done = 0; done < count; ++done) {
        job.stopIfInterrupted();
        if (showProgress) std::fprintf(stderr, "frame %d of %d\r", done + 1, count);
        const int frame = job.firstFrame() + done;
        const std::string doing =
            making + " frame " + std::to_string(frame) + " with " + job.instance().plugin().name();
        job.write(frame, job.unlessInterrupted([&] { return whileDoing(doing, [&] { return pictureOf(frame); }); }),
                  done == count - 1);
    }
    if (showProgress) std::fputs("\n", stderr);
    if (job.timedRenders() > 0) {
        const double median = job.unlessInterrupted([&] {
            return whileDoing("timing " + job.instance().plugin().name(),
                              [&] { return medianRenderTime(job, job.lastFrame(), job.timedRenders()); });
        });
        std::printf("median_ms=%.2f\n", median);
    }
    std::fputs(report.c_str(), stdout);
    flushOutput();
    job.commit();
} catch (...) {
    job.failSayingWhatWasKept();
}

/// Runs `work`, which sends the window's events. Each draws the Viewer, or has it drawn again after a change, but for
/// the banner's, which takes no memory of its own: a plug-in that answers one of them with error 4 lacked it for the
/// Viewer.
template <class Work>
decltype(auto) drawingTheViewer(Work&& work) {
    try {
        return work();
    } catch (const PluginError& error) {
        if (error.command != Command::Event || error.code != HostError::OutOfMemory) throw;
        throw OutOfMemory("drawing the Viewer");
    }
}

/// Returns the parameters that changed. A gesture starts inside the window; a drag may end anywhere.
std::set<int> perform(EffectWindow& window, const GestureOption& gesture) {
    const bool isDrag = gesture.option == "--drag";
    const auto at = readIntegers(gesture.option, isDrag ? "X0,Y0,X1,Y1" : "X,Y", gesture.value, -Picture::largestSide,
                                 Picture::largestSide);
    const Position start{at[0], at[1]};
    const auto [width, height] = window.size();
    if (start.x < 0 || start.x >= width || start.y < 0 || start.y >= height) {
        throw BadInput(gesture.option + " must start inside the panel, from 0,0 to " + std::to_string(width - 1) + ',' +
                       std::to_string(height - 1) + ", not at '" + gesture.value + "'");
    }
    if (isDrag) return window.drag(start, {at[2], at[3]});
    return gesture.option == "--click" ? window.click(start) : window.hover(start);
}

}  // namespace

void flushOutput() {
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    // After a write that failed earlier the buffer may be empty, and the reason gone.
    const int reason = errno;
    throw std::runtime_error("cannot write to standard output" +
                             (reason != 0 ? ": " + std::string(std::strerror(reason)) : std::string()));
}

void listPlugins() {
    whileDoing("listing the plug-ins", [] {
        for (const Pipl& plugin : findPlugins(pluginFolder()))
            std::printf("%s\t%s\t0x%X\n", plugin.name.c_str(), plugin.category.c_str(), bits(plugin.outFlags));
    });
}

void listParams(const std::string& name) {
    whileDoing("listing the parameters of " + name, [&] {
        const Plugin plugin(findPlugin(pluginFolder(), name));
        for (std::size_t i = 1; i < plugin.params().size(); ++i)
            std::puts(describeParam(int(i), plugin.params()[i]).c_str());
    });
}

void renderFrames(const JobOptions& options) {
    Job job = whileDoing("loading " + options.plugin, [&] { return Job(options); });
    writeFrames(job, "rendering", [&](int frame) { return job.instance().render(frame); });
}

void drawPanel(const JobOptions& options, const std::vector<GestureOption>& gestures) {
    Job job = whileDoing("loading " + options.plugin, [&] { return Job(options); });
    std::string report;
    whileDoing("drawing the panel of " + options.plugin, [&] {
        EffectWindow window = drawingTheViewer([&] { return EffectWindow(job.instance(), job.firstFrame()); });
        for (const GestureOption& gesture : gestures) {
            for (const int index : drawingTheViewer([&] { return perform(window, gesture); })) {
                const ParamDef& param = job.instance().plugin().params()[index];
                report += std::to_string(index) + '=' +
                          formatValue(param, job.instance().value(index, job.firstFrame())) + '\n';
            }
        }
        writeFrames(
            job, "drawing the panel at",
            [&](int frame) {
                if (frame != job.firstFrame()) drawingTheViewer([&] { window.showFrame(frame); });
                return window.picture();
            },
            report);
    });
}

void drawAboutBox(const JobOptions& options) {
    Job job = whileDoing("loading " + options.plugin, [&] { return Job(options); });
    Plugin& plugin = job.instance().plugin();
    const std::vector<platform::ShownBox> boxes = whileDoing("showing the About box of " + plugin.name(), [&] {
        plugin.send(Command::About);
        return plugin.takeShownBoxes();
    });
    if (boxes.empty()) throw std::runtime_error(plugin.name() + " showed no About box");
    writeFrames(job, "drawing the About box at", [&](int) { return toPicture(boxes.front().picture); });
}

}  // namespace qv::standin
