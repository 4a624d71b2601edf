// The subcommands of qhost.
#pragma once

#include "standin/qhost/job.h"

namespace qv::standin {

void listPlugins();
void listParams(const std::string& name);
void renderFrames(const JobOptions& options);

}  // namespace qv::standin
