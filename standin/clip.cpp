/*
 * Turns a name into a clip and hands out its pictures by number. Frame 0 is made with the clip and
 * kept; it sets the size that the others must have. Later frames are made when first asked for,
 * and a few are kept in a queue.
 */
#include "standin/clip.h"

#include <algorithm>

#include "standin/errors.h"

namespace qv::standin {
namespace {

constexpr std::size_t framesKept = 8;

bool isFile(const std::filesystem::path& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

}  // namespace

FramePattern::FramePattern(const std::string& text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::string& literal = hasNumber_ ? after_ : before_;
        // A percent sign at the very end reads the string's closing null, which is no `d`, and so
        // is refused below.
        if (text[at] != '%' || text[++at] == '%') {
            literal += text[at];
            continue;
        }
        if (text[at] == '0' && text[at + 1] >= '1' && text[at + 1] <= '9') {
            digits_ = text[at + 1] - '0';
            at += 2;
        }
        if (text[at] != 'd' || hasNumber_)
            throw BadInput("'" + text +
                           "' is no pattern: write one %d or %03d for the frame number, and %% for a percent sign");
        hasNumber_ = true;
    }
}

std::filesystem::path FramePattern::fileFor(int frame) const {
    if (!hasNumber_) return before_;
    const std::string number = std::to_string(frame);
    // The `min` keeps the unsigned difference from wrapping: with three digits, 7 becomes 007 and
    // 1234 stays whole.
    return before_ + std::string(digits_ - std::min(digits_, number.size()), '0') + number + after_;
}

Clip::Clip(int length, std::function<Picture(int)> make)
    : length_(length), make_(std::move(make)), first_(std::make_shared<Picture>(make_(0))) {}

std::shared_ptr<Clip> Clip::still(Picture picture) {
    auto clip = std::make_shared<Clip>(stillLength, [&](int) { return std::move(picture); });
    // The function refers to `picture`, which ends with this call. The constructor has already
    // used it for frame 0, and without it `frame` answers every number with that picture.
    clip->make_ = nullptr;
    return clip;
}

std::shared_ptr<Clip> Clip::open(const std::string& name) {
    // Tried before the pattern, so that an existing file with a percent sign in its name opens as
    // it is.
    if (isFile(name)) return still(loadPicture(name));
    const FramePattern pattern(name);
    if (!pattern.hasNumber()) return still(loadPicture(pattern.fileFor(0)));

    // Counting stops at the first gap: files 0, 1 and 3 make a clip of two frames.
    int length = 0;
    while (isFile(pattern.fileFor(length))) ++length;
    if (length == 0) {
        // A folder that this user may not open hides whether the first frame is there: the reader says so.
        std::error_code error;
        (void)std::filesystem::status(pattern.fileFor(0), error);
        if (error == std::errc::permission_denied) (void)loadPicture(pattern.fileFor(0));
        throw BadInput("there is no '" + pattern.fileFor(0).string() + "': a clip's files are numbered from 0");
    }
    return std::make_shared<Clip>(length, [pattern](int frame) { return loadPicture(pattern.fileFor(frame)); });
}

std::shared_ptr<const Picture> Clip::frame(int number) {
    number = std::clamp(number, 0, length_ - 1);
    if (number == 0 || !make_) return first_;
    for (const auto& [kept, picture] : recent_) {
        if (kept == number) return picture;
    }
    auto picture = std::make_shared<const Picture>(make_(number));
    // Checked before the picture is kept, so `recent_` holds only frames of the right size.
    if (picture->size() != size())
        throw BadInput("frame " + std::to_string(number) + " of the clip must have the size of frame 0");
    // Drops the frame made longest ago, even if it was just used. Callers that still hold it keep
    // it alive.
    if (recent_.size() == framesKept) recent_.pop_front();
    return recent_.emplace_back(number, std::move(picture)).second;
}

}  // namespace qv::standin
