// codec_threads: reads a picture with the system's codecs on threads that found COM in each state, and fails unless
// each reads it right and is left in the state it was found in. A layer may be read on a plug-in's thread, whose COM
// is the plug-in's affair.
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/picture_codecs.h"
#include "platform/windows/system.h"

#include <objbase.h>

namespace {

using namespace qv;

// A PNG of 2 x 1 pixels in RGBA: (10, 20, 30, 40) and (200, 150, 100, 255).
constexpr std::string_view twoPixels(
    "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x02\0\0\0\x01\x08\x06\0\0\0\xF4\x22\x7F\x8A\0\0\0\x11IDAT\x78\x9C\x63\xE0"
    "\x12\x91\xD3\x38\x31\x2D\xE5\x3F\0\x09\x0A\x03\x26\x0A\x8F\x02\xE5\0\0\0\0IEND\xAE\x42\x60\x82",
    74);

struct Pixels final : platform::PictureSink {
    int largestSide() const override { return 16; }
    void check(int /*width*/, int /*height*/) override {}
    platform::PictureRows begin(int width, int height) override {
        pixels.resize(std::size_t(width) * height);
        return {pixels.data(), width};
    }

    std::vector<HostColour> pixels;
};

enum class Apartment { None, SingleThreaded, MultiThreaded };

struct Trial {
    Apartment found;
    const char* failure = nullptr;
};

/// The apartment that the thread is in, found by asking for each; an answer of S_FALSE is undone.
Apartment apartmentOf() {
    for (const auto& [flag, apartment] : {std::pair{COINIT_APARTMENTTHREADED, Apartment::SingleThreaded},
                                          std::pair{COINIT_MULTITHREADED, Apartment::MultiThreaded}}) {
        const HRESULT result = CoInitializeEx(nullptr, flag);
        if (SUCCEEDED(result)) CoUninitialize();
        if (result == S_FALSE) return apartment;
        if (result == S_OK) return Apartment::None;
    }
    return Apartment::None;
}

DWORD WINAPI read(void* argument) {
    Trial& trial = *static_cast<Trial*>(argument);
    if (trial.found != Apartment::None &&
        FAILED(CoInitializeEx(
            nullptr, trial.found == Apartment::SingleThreaded ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED))) {
        trial.failure = "COM could not be set up";
        return 0;
    }
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::tmpfile(), std::fclose);
    Pixels sink;
    if (!file || std::fwrite(twoPixels.data(), 1, twoPixels.size(), file.get()) != twoPixels.size()) {
        trial.failure = "no file to read";
    } else if (const platform::Decoded decoded = platform::decodePicture(file.get(), platform::CodedFormat::Png, sink);
               decoded.outcome != platform::Decoded::Outcome::Read) {
        trial.failure = "the picture was refused";
    } else if (sink.pixels != std::vector<HostColour>{{40, 10, 20, 30}, {255, 200, 150, 100}}) {
        trial.failure = "the pixels were read wrong";
    } else if (apartmentOf() != trial.found) {
        trial.failure = "the thread's COM was changed";
    }
    if (trial.found != Apartment::None) CoUninitialize();
    return 0;
}

}  // namespace

int main() {
    int failures = 0;
    for (const auto& [found, name] :
         {std::pair{Apartment::None, "no COM"}, std::pair{Apartment::SingleThreaded, "a single-threaded apartment"},
          std::pair{Apartment::MultiThreaded, "the multithreaded apartment"}}) {
        Trial trial{.found = found};
        const platform::Owned<HANDLE, CloseHandle> thread(CreateThread(nullptr, 0, read, &trial, 0, nullptr));
        if (!thread) trial.failure = "no thread";
        if (thread) WaitForSingleObject(thread.get(), INFINITE);
        if (trial.failure) std::printf("on a thread with %s: %s\n", name, trial.failure);
        failures += trial.failure != nullptr;
    }
    return failures == 0 ? 0 : 1;
}
