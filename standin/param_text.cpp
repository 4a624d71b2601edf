#include "standin/param_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "standin/errors.h"

namespace qv::standin {
namespace {

using namespace std::string_literals;

constexpr double largestFixed = 32767;

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (std::size_t end = 0; end != std::string_view::npos; text.remove_prefix(std::min(text.size(), end + 1))) {
        end = text.find(separator);
        pieces.push_back(text.substr(0, end));
    }
    return pieces;
}

/// Toward zero, as plug-ins declare their defaults and limits.
std::optional<Fixed> toFixed(double value) {
    if (std::abs(value) >= largestFixed + 1) return std::nullopt;
    return Fixed(value * fixedOne);
}

/// The shortest decimal that `toFixed` takes back to `value`. Five places always do, since 10^5 > 2^16.
std::string formatFixed(Fixed value) {
    const std::int64_t magnitude = std::abs(std::int64_t{value});
    for (std::int64_t scale = 1;; scale *= 10) {
        const std::int64_t scaled = (magnitude * scale + fixedOne - 1) / fixedOne;
        if (scaled * fixedOne / scale != magnitude) continue;
        const std::string places = std::to_string(scale + scaled % scale).substr(1);
        return (value < 0 ? "-" : "") + std::to_string(scaled / scale) + (places.empty() ? "" : "." + places);
    }
}

std::string formatNumber(const ParamDef& def, std::int32_t word) {
    return def.type == ParamType::FixedSlider || def.type == ParamType::Angle ? formatFixed(word)
                                                                              : std::to_string(word);
}

std::string formatHex(const Bytes& bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) text += {"0123456789ABCDEF"[byte >> 4], "0123456789ABCDEF"[byte & 15]};
    return text;
}

std::optional<Bytes> parseHex(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix) || (text.size() - prefix.size()) % 2 != 0) return std::nullopt;
    Bytes bytes;
    for (const char* at = text.data() + prefix.size(); at != text.data() + text.size(); at += 2) {
        if (std::from_chars(at, at + 2, bytes.emplace_back(), 16).ptr != at + 2) return std::nullopt;
    }
    return bytes;
}

/// A checkbox without a name goes by its label.
std::string shownName(const ParamDef& def) {
    return def.type == ParamType::Checkbox && !def.name[0] ? def.checkbox.label : def.name;
}

bool hasValue(const ParamDef& def) {
    return def.type != ParamType::GroupStart && def.type != ParamType::GroupEnd && def.type != ParamType::NoData;
}

const char* kindOf(ParamType type) {
    switch (type) {
        case ParamType::Layer: return "layer";
        case ParamType::Slider: return "slider";
        case ParamType::FixedSlider: return "fixed";
        case ParamType::Angle: return "angle";
        case ParamType::Checkbox: return "checkbox";
        case ParamType::Colour: return "colour";
        case ParamType::Point: return "point";
        case ParamType::Popup: return "popup";
        case ParamType::NoData: return "custom";
        case ParamType::Arbitrary: return "arbitrary";
        case ParamType::GroupStart: return "group";
        case ParamType::GroupEnd: return "endgroup";
    }
    return "unknown";
}

/// Reads the value of one parameter, or says what it should have been.
class ValueParser {
public:
    ValueParser(const ParamDef& def, std::string_view text) : def_(def), text_(text) {}

    [[noreturn]] void expected(const std::string& what) const {
        throw BadInput(shownName(def_) + " takes " + what + ", not '" + std::string(text_) + "'");
    }

    std::int32_t wholeNumber() const {
        const SliderDef& range = def_.slider;
        if (const auto number = parseIntegers(text_, ',', 1, range.validMin, range.validMax)) return number->front();
        expected("a whole number from " + std::to_string(range.validMin) + " to " + std::to_string(range.validMax));
    }

    Fixed fixedNumber(Fixed min, Fixed max) const {
        const auto number = parseNumbers(text_, ',', 1);
        if (const auto value = number ? toFixed(number->front()) : std::nullopt;
            value && *value >= min && *value <= max)
            return *value;
        expected("a number from " + formatFixed(min) + " to " + formatFixed(max));
    }

    std::int32_t checkbox() const {
        if (text_ == "on" || text_ == "1") return 1;
        if (text_ == "off" || text_ == "0") return 0;
        expected("on or off");
    }

    std::int32_t popupItem() const {
        const auto items = split(def_.popup.items, '|');
        std::string listed;
        for (int i = 0; i < def_.popup.itemCount; ++i) {
            if (items[i] == text_) return i + 1;
            listed += std::string(items[i]) + ", ";
        }
        if (const auto number = parseIntegers(text_, ',', 1, 1, def_.popup.itemCount)) return number->front();
        expected(listed + "or a number from 1 to " + std::to_string(def_.popup.itemCount));
    }

    HostColour colour() const {
        const auto c = parseHex(text_, "#");
        if (!c || c->size() < 3 || c->size() > 4) expected("#RRGGBB or #RRGGBBAA");
        return {c->size() == 4 ? c->back() : std::uint8_t{255}, (*c)[0], (*c)[1], (*c)[2]};
    }

    FixedPoint point() const {
        if (const auto numbers = parseNumbers(text_, ',', 2)) {
            const auto x = toFixed(numbers->front());
            const auto y = toFixed(numbers->back());
            if (x && y) return {*x, *y};
        }
        expected("x,y in pixels, each from -32767 to 32767");
    }

    Bytes flatBytes(std::size_t size) const {
        if (auto bytes = parseHex(text_, "hex:"); bytes && bytes->size() == size) return std::move(*bytes);
        throw BadInput(shownName(def_) + " takes hex: followed by " + std::to_string(2 * size) + " hexadecimal digits");
    }

private:
    const ParamDef& def_;
    std::string_view text_;
};

}  // namespace

std::optional<std::vector<double>> parseNumbers(std::string_view text, char separator, std::size_t count) {
    std::vector<double> numbers;
    for (std::string_view piece : split(text, separator)) {
        if (piece.starts_with('+') && !piece.starts_with("+-")) piece.remove_prefix(1);
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), numbers.emplace_back());
        if (error != std::errc() || end != piece.data() + piece.size() || !std::isfinite(numbers.back()))
            return std::nullopt;
    }
    if (numbers.size() != count) return std::nullopt;
    return numbers;
}

std::optional<std::vector<int>> parseIntegers(std::string_view text, char separator, std::size_t count, int min,
                                              int max) {
    const auto numbers = parseNumbers(text, separator, count);
    const auto fits = [&](double n) { return n >= min && n <= max && n == std::floor(n); };
    if (!numbers || !std::all_of(numbers->begin(), numbers->end(), fits)) return std::nullopt;
    return std::vector<int>(numbers->begin(), numbers->end());
}

int findParam(const Plugin& plugin, std::string_view key) {
    const std::vector<ParamDef>& params = plugin.params();
    std::vector<std::string> groups{""};
    std::vector<int> matches;
    std::string matching;
    std::string all;
    for (int i = 1; i < int(params.size()); ++i) {
        const ParamDef& def = params[i];
        if (def.type == ParamType::GroupStart) groups.push_back(def.name + "/"s);
        if (def.type == ParamType::GroupEnd && groups.size() > 1) groups.pop_back();
        if (!hasValue(def)) continue;

        const auto names = [&](const std::string& name) {
            return !name.empty() && (key == name || key == groups.back() + name);
        };
        const std::string index = std::to_string(i);
        all += ", " + index + " " + shownName(def);
        if (key == index || names(def.name) || (def.type == ParamType::Checkbox && names(def.checkbox.label))) {
            matches.push_back(i);
            matching += " or " + groups.back() + shownName(def) + " (" + index + ")";
        }
    }
    if (matches.size() == 1) return matches.front();
    if (matches.empty())
        throw BadInput(plugin.name() + " has no parameter '" + std::string(key) + "' to set; it has" +
                       all.substr(!all.empty()));
    throw BadInput("'" + std::string(key) + "' is ambiguous in " + plugin.name() + ": use" + matching.substr(3));
}

ParamValue parseValue(Plugin& plugin, int index, std::string_view text) {
    const ParamDef& def = plugin.params().at(index);
    const ValueParser parser(def, text);
    switch (def.type) {
        case ParamType::Slider: return parser.wholeNumber();
        case ParamType::FixedSlider: return parser.fixedNumber(def.slider.validMin, def.slider.validMax);
        case ParamType::Angle: return parser.fixedNumber(*toFixed(-largestFixed), *toFixed(largestFixed));
        case ParamType::Checkbox: return parser.checkbox();
        case ParamType::Popup: return parser.popupItem();
        case ParamType::Colour: return parser.colour();
        case ParamType::Point: return parser.point();
        case ParamType::Arbitrary: return parser.flatBytes(plugin.flatSize());
        case ParamType::Layer: return Clip::open(std::string(text));
        default: parser.expected("no value");
    }
}

std::string formatValue(const ParamDef& def, const ParamValue& value) {
    if (const auto* word = std::get_if<std::int32_t>(&value))
        return def.type != ParamType::Checkbox ? formatNumber(def, *word) : *word ? "on" : "off";
    if (const auto* c = std::get_if<HostColour>(&value)) return "#" + formatHex({c->red, c->green, c->blue, c->alpha});
    if (const auto* point = std::get_if<FixedPoint>(&value)) return formatFixed(point->x) + "," + formatFixed(point->y);
    if (const auto* flat = std::get_if<Bytes>(&value)) return "hex:" + formatHex(*flat);
    return "";
}

void applySetting(Instance& instance, std::string_view setting, std::optional<int> keyframe) {
    const std::size_t equals = setting.find('=');
    if (equals == std::string_view::npos)
        throw BadInput("write a setting as KEY=VALUE, not '" + std::string(setting) + "'");
    const int index = findParam(instance.plugin(), setting.substr(0, equals));
    instance.set(index, parseValue(instance.plugin(), index, setting.substr(equals + 1)), keyframe);
}

std::string describeParam(int index, const ParamDef& def) {
    std::string line = std::to_string(index) + '\t' + kindOf(def.type) + '\t' + def.name + '\t' +
                       formatValue(def, declaredDefault(def));
    const bool isSlider = def.type == ParamType::Slider || def.type == ParamType::FixedSlider;
    for (const auto limit : {&SliderDef::sliderMin, &SliderDef::sliderMax, &SliderDef::validMin, &SliderDef::validMax})
        line += '\t' + (isSlider ? formatNumber(def, def.slider.*limit) : "");
    const char* text = def.type == ParamType::Popup      ? def.popup.items
                       : def.type == ParamType::Checkbox ? def.checkbox.label
                                                         : "";
    return line + '\t' + std::to_string(bits(def.flags)) + '\t' + std::to_string(bits(def.uiFlags)) + '\t' + text;
}

}  // namespace qv::standin
