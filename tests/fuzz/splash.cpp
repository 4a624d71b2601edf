// Any bytes as "Splash.bmp".
#include <sys/mman.h>
#include <unistd.h>

#include "host/about_box.h"
#include "tests/fuzz/fuzz.h"

void qv::fuzz::fuzz(std::span<const std::uint8_t> input) {
    // The headers of a picture of 2 x 2 pixels at 24 bits.
    Bytes bmp{'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24};
    // Cuts the headers short or pads them with zeros, so that picture and input have one length.
    bmp.resize(input.size());
    bmp = damaged(bmp, input);

    // Made once and reused by later runs, so each run first empties it: a short input would
    // otherwise keep the tail of a longer one before it.
    static const int file = memfd_create("Splash.bmp", 0);
    require(ftruncate(file, 0) == 0 && pwrite(file, bmp.data(), bmp.size(), 0) == std::ssize(bmp),
            "the file is written");
    static const auto canvas = platform::Canvas::create({16, 16});
    if (const auto splash = loadSplashBitmap(canvas->deviceContext(), "/proc/self/fd/" + std::to_string(file)))
        platform::drawBitmap(canvas->deviceContext(), 0, 0, splash.get());
}
