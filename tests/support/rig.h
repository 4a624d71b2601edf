// A plug-in loaded into the stand-in host and applied to a picture, set up as `qhost` would do it.
#pragma once

#include <string>
#include <vector>

#include "standin/errors.h"
#include "standin/instance.h"
#include "tests/support/pictures.h"

namespace qv::test {

/// Each is KEY=VALUE.
using Settings = std::vector<std::string>;

class Rig {
public:
    Rig(const std::string& name, std::shared_ptr<standin::Clip> clip, const Settings& settings = {});
    Rig(const std::string& name, Picture still, const Settings& settings = {});

    Rig& set(const Settings& settings);
    Rig& key(int frame, const Settings& settings);
    Rig& setLayer(const std::string& key, Picture still);

    Picture render(int frame = 0) { return instance.render(frame); }

    standin::Plugin plugin;
    standin::Instance instance;
};

}  // namespace qv::test
