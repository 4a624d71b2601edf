// Parameters and their values as text. Whatever parses throws `BadInput`.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "standin/instance.h"

namespace qv::standin {

/// Exactly `count` plain numbers with `separator` between them; nothing when the text is anything else.
std::optional<std::vector<double>> parseNumbers(std::string_view text, char separator, std::size_t count);
/// The same for whole numbers from `min` to `max`.
std::optional<std::vector<int>> parseIntegers(std::string_view text, char separator, std::size_t count, int min,
                                              int max);

/// `key` is an index, a name, a checkbox's label or Group/Name.
int findParam(const Plugin& plugin, std::string_view key);

/// A number, a popup's item or number, on or off, x,y, #RRGGBB[AA], a picture's file, or hex: and flat bytes.
ParamValue parseValue(Plugin& plugin, int index, std::string_view text);
/// In the form that `parseValue` reads back exactly.
std::string formatValue(const ParamDef& def, const ParamValue& value);

/// Applies KEY=VALUE.
void applySetting(Instance& instance, std::string_view setting, std::optional<int> keyframe = {});

/// Tab-separated: index, kind, name, default, slider min and max, valid min and max, flags, UI flags, text.
std::string describeParam(int index, const ParamDef& def);

}  // namespace qv::standin
