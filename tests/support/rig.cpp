/*
 * Finds a plug-in by name, makes an instance of it over a clip, and applies text settings in list
 * order, with or without a frame.
 */
#include "tests/support/rig.h"

#include "standin/param_text.h"

namespace qv::test {

using namespace standin;

// The instance is built from plugin, so plugin must stay declared before it.
Rig::Rig(const std::string& name, std::shared_ptr<Clip> clip, const Settings& settings)
    : plugin(findPlugin(pluginFolder(), name)), instance(plugin, std::move(clip)) {
    set(settings);
}

Rig::Rig(const std::string& name, Picture still, const Settings& settings)
    : Rig(name, Clip::still(std::move(still)), settings) {}

Rig& Rig::set(const Settings& settings) {
    for (const std::string& setting : settings) applySetting(instance, setting);
    return *this;
}

Rig& Rig::key(int frame, const Settings& settings) {
    for (const std::string& setting : settings) applySetting(instance, setting, frame);
    return *this;
}

Rig& Rig::setLayer(const std::string& key, Picture still) {
    instance.set(findParam(plugin, key), Clip::still(std::move(still)));
    return *this;
}

}  // namespace qv::test
