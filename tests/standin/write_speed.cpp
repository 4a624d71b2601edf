// How long writing a frame takes: `write_speed PICTURE OUT RUNS` reads PICTURE once, writes it to OUT (by its ending,
// PNG or BMP) RUNS times and prints the median time of a write in milliseconds and the size of the file. The time is
// of the writer alone, from its stream opened to it closed, so that the reading and the effects stand out of it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "standin/picture.h"

namespace {

using namespace qv::standin;

double writeMilliseconds(const Picture& picture, const std::filesystem::path& file, PictureFormat format) {
    std::FILE* const stream = std::fopen(file.string().c_str(), "wb");
    if (!stream) throw std::runtime_error("cannot open " + file.string());
    const auto start = std::chrono::steady_clock::now();
    if (writePicture(picture, stream, format)) throw std::runtime_error("cannot write " + file.string());
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) try {
    const int runs = argc == 4 ? std::atoi(argv[3]) : 0;
    if (runs < 1) {
        std::fprintf(stderr, "usage: write_speed PICTURE OUT RUNS\n");
        return 2;
    }
    const Picture picture = loadPicture(argv[1]);
    const std::filesystem::path out = argv[2];
    std::vector<double> times(std::size_t(runs), 0.0);
    for (double& time : times) time = writeMilliseconds(picture, out, formatOf(out));
    std::nth_element(times.begin(), times.begin() + std::ptrdiff_t(times.size() / 2), times.end());
    std::printf("%.1f ms %ju bytes\n", times[times.size() / 2], std::uintmax_t(std::filesystem::file_size(out)));
    return 0;
} catch (const std::exception& error) {
    std::fprintf(stderr, "write_speed: %s\n", error.what());
    return 1;
}
