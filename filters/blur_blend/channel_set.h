// Which channels of which kind of pixel a blur works on.
#pragma once

#include <tuple>

#include "imaging/pixel_map.h"

namespace qv {

enum class ChannelSet { Rgba, Alpha, Rgb, Grey, Red, Green, Blue, Luminance, U, V, Chroma };

// A set of channels has `count` of them. `get` and `set` take the number of one, and leave the rest of the pixel alone.

template <Channel... Bytes>
struct ByteChannels {
    using Pixel = Pixel8;
    static constexpr int count = sizeof...(Bytes);
    static constexpr Channel bytes[] = {Bytes...};

    static int get(Pixel8 pixel, int c) { return pixel[bytes[c]]; }
    /// `value` is a level, 0 to 255.
    static void set(Pixel8& pixel, int c, int value) {
        pixel.word = (pixel.word & ~Pixel8::maskOf(bytes[c])) | std::uint32_t(value) << 8 * int(bytes[c]);
    }
};

/// Fractions are dropped on the way in.
template <float Pixel4f::*... Fields>
struct FloatChannels {
    using Pixel = Pixel4f;
    static constexpr int count = sizeof...(Fields);
    static constexpr float Pixel4f::*fields[] = {Fields...};

    static int get(const Pixel4f& pixel, int c) { return toInt(pixel.*fields[c]); }
    static void set(Pixel4f& pixel, int c, int value) { pixel.*fields[c] = float(value); }
};

template <class T>
struct SingleValue {
    using Pixel = T;
    static constexpr int count = 1;

    static T get(T pixel, int /*c*/) { return pixel; }
    static void set(T& pixel, int /*c*/, T value) { pixel = value; }
};

/// The channels of each set, in the order of `ChannelSet`. Grey is one value in a map of its own; the last four are
/// fields of a YUV picture.
template <ChannelSet Set>
using ChannelsOf = std::tuple_element_t<
    std::size_t(Set),
    std::tuple<ByteChannels<Channel::Alpha, Channel::Red, Channel::Green, Channel::Blue>, ByteChannels<Channel::Alpha>,
               ByteChannels<Channel::Red, Channel::Green, Channel::Blue>, SingleValue<std::int32_t>,
               ByteChannels<Channel::Red>, ByteChannels<Channel::Green>, ByteChannels<Channel::Blue>,
               FloatChannels<&Pixel4f::r>, FloatChannels<&Pixel4f::g>, FloatChannels<&Pixel4f::b>,
               FloatChannels<&Pixel4f::g, &Pixel4f::b>>>;

}  // namespace qv
