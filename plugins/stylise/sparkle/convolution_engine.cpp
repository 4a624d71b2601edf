#include "plugins/stylise/sparkle/convolution_engine.h"

#include "plugins/stylise/sparkle/fft_length.h"

// The picture enters the window one reach in, and the kernel with its corner first, which puts its centre one reach in
// as well. So the result comes out two reaches in.

namespace qv::sparkle {

std::optional<FftWindow> FftWindow::around(const Map& frame, Point reach) {
    const std::int64_t width = frame.width() + std::int64_t{2} * reach.x;
    const std::int64_t height = frame.height() + std::int64_t{2} * reach.y;
    if (std::max(width, height) > longestFft) return std::nullopt;
    return FftWindow{reach, chooseEvenFftLength(int(width)), chooseEvenFftLength(int(height))};
}

void ConvolutionEngine::start(const Map8& picture, const Map8& kernel, Map8& /*dst*/) {
    runStep(*this, FftBandOperation(0), kernel, kernel_);
    runStep(*this, FftBandOperation(-window_.reach.x), picture, image_);
}

void ConvolutionEngine::processBand(const Map8& /*picture*/, const Map8& /*kernel*/, Map8& /*dst*/) {
    const Interval strips = Threads::splitEvenly({0, image_.stripCount()});
    if (strips.empty()) return;
    std::vector<Complex> kernel(window_.height), work(window_.height);

    for (int strip = strips.first; strip < strips.end && !poll(); ++strip) {
        kernel_.map.readRow(0, strip, kernel);
        complexFft(FftSign::Forward, window_.height, kernel.data());
        for (int plane = 0; plane < std::ssize(image_.channels); ++plane)
            convolveChannel(image_.rowOf(plane, strip), kernel.data(), work);
    }
}

void ConvolutionEngine::convolveChannel(int row, const Complex* kernel, std::span<Complex> work) {
    image_.map.readRow(-window_.reach.y, row, work);
    complexFft(FftSign::Forward, window_.height, work.data());
    transformRow(
        work, [factor = factor_](const Complex& a, const Complex& k) { return a * k * factor; }, work.data(), kernel);
    complexFft(FftSign::Inverse, window_.height, work.data());
    std::ranges::copy(work.subspan(2 * window_.reach.y, height()), image_.map.pixelAddress(0, row));
}

void ConvolutionEngine::finish(const Map8& /*picture*/, const Map8& /*kernel*/, Map8& dst) {
    // There and back multiplies by the size of the window.
    const float scale = 1 / float(std::int64_t{window_.width} * window_.height);
    runStep(*this, InverseFftBandOperation(-2 * window_.reach.x, scale), image_, dst);
}

}  // namespace qv::sparkle
