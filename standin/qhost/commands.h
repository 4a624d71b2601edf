// The subcommands of qhost.
#pragma once

#include "standin/qhost/job.h"

namespace qv::standin {

/// One `--hover`, `--click` or `--drag`, as typed.
struct GestureOption {
    std::string option, value;
};

/// Throws unless all that was printed has reached standard output.
void flushOutput();

void listPlugins();
void listParams(const std::string& name);
void renderFrames(const JobOptions& options);
void drawPanel(const JobOptions& options, const std::vector<GestureOption>& gestures);
void drawAboutBox(const JobOptions& options);

}  // namespace qv::standin
