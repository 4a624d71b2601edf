#include "standin/qhost/commands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "standin/param_text.h"

namespace qv::standin {
namespace {

double medianRenderTime(Instance& instance, int frame, int renders) {
    Picture output(instance.inputSize());
    std::vector<double> times;
    for (int i = 0; i < renders; ++i) {
        instance.render(frame, output);
        times.push_back(instance.lastReply().duration.count());
    }
    std::sort(times.begin(), times.end());
    return (times[(times.size() - 1) / 2] + times[times.size() / 2]) / 2;
}

}  // namespace

void listPlugins() {
    for (const Pipl& plugin : findPlugins(pluginFolder()))
        std::printf("%s\t%s\t0x%X\n", plugin.name.c_str(), plugin.category.c_str(), bits(plugin.outFlags));
}

void listParams(const std::string& name) {
    const Plugin plugin(findPlugin(pluginFolder(), name));
    for (std::size_t i = 1; i < plugin.params().size(); ++i)
        std::puts(describeParam(int(i), plugin.params()[i]).c_str());
}

void renderFrames(const JobOptions& options) {
    Job job(options);
    const int count = job.lastFrame() - job.firstFrame() + 1;
    const bool showProgress = count > 1 && isatty(STDERR_FILENO);
    for (int done = 0; done < count; ++done) {
        if (showProgress) std::fprintf(stderr, "frame %d of %d\r", done + 1, count);
        job.stage(job.firstFrame() + done, job.instance().render(job.firstFrame() + done));
    }
    if (showProgress) std::fputs("\n", stderr);
    if (job.timedRenders() > 0)
        std::printf("median_ms=%.2f\n", medianRenderTime(job.instance(), job.lastFrame(), job.timedRenders()));
    job.commit();
}

}  // namespace qv::standin
