#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qv::platform {

std::FILE* createNewFile(const std::filesystem::path& file, std::error_code& error) noexcept {
    // The system takes the umask off 0666, as for a file that `fopen` makes.
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    std::FILE* stream = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
    if (stream) return stream;
    error.assign(errno, std::generic_category());
    if (descriptor >= 0) {
        close(descriptor);
        unlink(file.c_str());
    }
    return nullptr;
}

}  // namespace qv::platform
