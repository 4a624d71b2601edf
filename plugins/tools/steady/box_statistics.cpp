#include "plugins/tools/steady/box_statistics.h"

namespace qv::steady {
namespace {

/// One thread adds up this many pixels in about the time that it takes to start the others.
constexpr std::int64_t pixelsWorthSharing = 1 << 20;

/// 32 bits hold a row of 16 million pixels.
std::array<std::uint32_t, 3> sumRow(std::span<const Pixel8> row) {
    std::array<std::uint32_t, 3> sums;
    simd::dispatch([&] {
        std::uint32_t red = 0, green = 0, blue = 0;
        for (const Pixel8 p : row) {
            red += p.red();
            green += p.green();
            blue += p.blue();
        }
        sums = {red, green, blue};
    });
    return sums;
}

}  // namespace

BoxStatistics::BoxStatistics(Point centre, int width, int height)
    : box_(Rect{{centre.x, centre.x + 1}, {centre.y, centre.y + 1}}.widened(width / 2, height / 2)) {
    singleThread = pixelCount() < pixelsWorthSharing;
}

void BoxStatistics::start(const Map8& /*src*/, Map8& /*dst*/) { bandSums_.assign(Threads::bandCount(), {}); }

void BoxStatistics::processBand(const Map8& src, Map8& /*dst*/) {
    RowReader<Pixel8> reader(src, box_.x);
    Sums& sums = bandSums_[Threads::bandIndex()];
    const Interval rows = threadShare(box_.y);
    for (int y = rows.first; y < rows.end && !poll(); ++y) {
        const auto rowSums = sumRow({reader.row(y), std::size_t(box_.x.size())});
        for (std::size_t c = 0; c < sums.size(); ++c) sums[c] += rowSums[c];
    }
}

void BoxStatistics::finish(const Map8& /*src*/, Map8& /*dst*/) {
    for (std::size_t c = 0; c < mean_.size(); ++c) {
        std::int64_t total = 0;
        for (const Sums& sums : bandSums_) total += sums[c];
        mean_[c] = float(double(total) / double(pixelCount()) / 255);
    }
}

}  // namespace qv::steady
