// The About box: the suite's splash picture under the plug-in's name, description and version.
#pragma once

#include <string>
#include <string_view>

#include "host/effect.h"
#include "platform/bitmap.h"

namespace qv {

HostError showAbout(const HostCall& call, const EffectInfo& info);

/// "Splash.bmp" in the folder of the plug-in's file; empty when that path names no folder.
std::string splashPathFor(std::string_view pluginPath);

/// Null when the file is missing or damaged.
platform::OwnedBitmap loadSplashBitmap(platform::DeviceContext* context, const std::string& path);

/// Every carriage return and every line feed ends a line. Returns the y below the last one.
int drawTextLines(platform::DeviceContext* context, std::string_view text, int x, int y);

}  // namespace qv
