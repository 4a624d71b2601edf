// Footage: a still, numbered picture files, or frames drawn by code.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "standin/picture.h"

namespace qv::standin {

/// A file name with at most one place for a frame number: `%d`, or `%04d` for four digits. `%%` is a percent sign.
class FramePattern {
public:
    /// Throws `BadInput`.
    explicit FramePattern(const std::string& text);

    bool hasNumber() const { return hasNumber_; }
    std::filesystem::path fileFor(int frame) const;

private:
    std::string before_, after_;
    bool hasNumber_ = false;
    std::size_t digits_ = 0;
};

class Clip {
public:
    static constexpr int stillLength = 100;

    Clip(int length, std::function<Picture(int frame)> make);

    static std::shared_ptr<Clip> still(Picture picture);
    /// A picture file, or a pattern whose files are numbered from 0. Throws `BadInput`.
    static std::shared_ptr<Clip> open(const std::string& name);

    int length() const { return length_; }
    Size size() const { return first_->size(); }
    /// Outside the clip, its first or last frame is held.
    std::shared_ptr<const Picture> frame(int number);

private:
    int length_;
    std::function<Picture(int)> make_;  // none for a still
    std::shared_ptr<const Picture> first_;
    std::deque<std::pair<int, std::shared_ptr<const Picture>>> recent_;
};

/// The built-in footage: a town at dusk behind three glossy balls. One ball rolls, and the exposure flickers.
std::shared_ptr<Clip> builtInClip(Size size = {960, 540});

}  // namespace qv::standin
