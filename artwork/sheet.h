// A picture being painted in linear light, with smooth lettering, to be saved as a 24-bit BMP file.
#pragma once

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qv::artwork {

// Light::of() decodes with this power and save() encodes with its inverse, so both must use the
// same value or a colour would not come back as it was given.
inline constexpr float displayGamma = 2.2f;

struct Light {
    float red, green, blue;

    /// From the usual 0xRRGGBB.
    static Light of(unsigned rgb) {
        // Takes out one byte and undoes the display curve. For example, 0x80 is 128 / 255 = 0.50,
        // which becomes about 0.22 in linear light.
        const auto linear = [&](int shift) { return std::pow(float(rgb >> shift & 255) / 255, displayGamma); };
        return {linear(16), linear(8), linear(0)};
    }

    Light operator+(Light other) const { return {red + other.red, green + other.green, blue + other.blue}; }
    Light operator*(float gain) const { return {red * gain, green * gain, blue * gain}; }
};

inline Light mix(Light from, Light to, float share) { return from * (1 - share) + to * share; }

// The font's bytes and the stb_truetype record that reads them. The record keeps a pointer into
// the bytes rather than a copy, so both must live together and the vector must not change once the
// constructor is done.
class Typeface {
public:
    explicit Typeface(const char* file) {
        std::ifstream in(file, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        // A file that cannot be opened also ends up as an empty vector. That is tested first,
        // because stbtt_InitFont is given no length and would read from the start at once.
        if (bytes_.empty() || !stbtt_InitFont(&info, bytes_.data(), 0))
            throw std::runtime_error(std::string("cannot read the font ") + file);
    }

    stbtt_fontinfo info{};

private:
    std::vector<unsigned char> bytes_;
};

struct Lettering {
    float size;  ///< pixels to the em
    // Extra pixels added after each letter, on top of its own advance.
    float spacing;
    Light ink;
};

class Sheet {
public:
    Sheet(int width, int height) : width_(width), height_(height), pixels_(std::size_t(width * height)) {}

    /// Gives every pixel `shade(x, y, its light so far)`, with x and y at its centre.
    template <class Shade>
    void paint(Shade shade) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) at(x, y) = shade(float(x) + 0.5f, float(y) + 0.5f, at(x, y));
        }
    }

    // x is the pen position and may be fractional, but must not be negative: the fraction goes
    // into the glyph's rendering and the whole part into its place. With x = 53.7 the glyph is
    // drawn shifted by 0.7 and set at column 53 plus its left bearing. The baseline stays on a
    // whole row, and no kerning is applied.
    void write(const Typeface& face, std::string_view text, float x, int baseline, const Lettering& style) {
        const float scale = stbtt_ScaleForMappingEmToPixels(&face.info, style.size);
        for (const char letter : text) {
            int width = 0, height = 0, left = 0, top = 0, advance = 0;
            unsigned char* coverage = stbtt_GetCodepointBitmapSubpixel(&face.info, scale, scale, x - std::floor(x), 0,
                                                                       letter, &width, &height, &left, &top);
            // A space has a width or height of 0, so the loop and its division by width are
            // skipped.
            for (int i = 0; i < width * height; ++i)
                ink(int(x) + left + i % width, baseline + top + i / width, style.ink, float(coverage[i]) / 255);
            stbtt_FreeBitmap(coverage, nullptr);
            stbtt_GetCodepointHMetrics(&face.info, letter, &advance, nullptr);
            x += float(advance) * scale + style.spacing;
        }
    }

    void save(const char* file) {
        constexpr int headersSize = 54;
        // BMP rows are padded to a multiple of four bytes: 301 pixels take 903 bytes and are
        // stored in 904.
        const int rowBytes = (width_ * 3 + 3) / 4 * 4;
        const int onePlaneOf24Bits = 1 | 24 << 16;
        std::string bytes = "BM";
        // Thirteen words of four bytes after the two letters make up the 54 bytes of the headers.
        for (const int word : {headersSize + rowBytes * height_, 0, headersSize, 40, width_, height_, onePlaneOf24Bits,
                               0, rowBytes * height_, 0, 0, 0, 0}) {
            for (int shift = 0; shift < 32; shift += 8) bytes += char(word >> shift);
        }
        // A positive height in the header means that the bottom row comes first.
        for (int y = height_ - 1; y >= 0; --y) {
            for (int x = 0; x < width_; ++x) {
                for (const float light : {at(x, y).blue, at(x, y).green, at(x, y).red})
                    bytes += char(std::lround(std::pow(std::clamp(light, 0.0f, 1.0f), 1 / displayGamma) * 255));
            }
            bytes.append(std::size_t(rowBytes - width_ * 3), '\0');
        }
        // The flush forces buffered bytes out before the stream is tested, so that a late write
        // error is noticed too.
        if (!(std::ofstream(file, std::ios::binary) << bytes << std::flush))
            throw std::runtime_error(std::string("cannot write ") + file);
    }

private:
    Light& at(int x, int y) { return pixels_[std::size_t(y * width_ + x)]; }

    void ink(int x, int y, Light colour, float coverage) {
        // Plain coverage in linear light would make pale letters on a dark ground look bloated.
        if (x >= 0 && x < width_ && y >= 0 && y < height_) at(x, y) = mix(at(x, y), colour, std::pow(coverage, 1.6f));
    }

    int width_, height_;
    std::vector<Light> pixels_;
};

}  // namespace qv::artwork
