// Caps on the address space of the process, for tests of what runs short of it. A sanitizer reserves more address
// space than any such cap leaves, so these tests skip under one.
#pragma once

#include <sys/resource.h>

#include <cstddef>
#include <fstream>
#include <string>

namespace qv::test {

/// The address space that this process has mapped, from the system's account of it.
inline std::size_t mappedBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmSize:")) return std::stoul(line.substr(7)) << 10;
    }
    return 0;
}

/// Leaves the process what it has mapped and `room` more, for a scope.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(std::size_t room) {
        getrlimit(RLIMIT_AS, &before_);
        const rlimit capped{mappedBytes() + room, before_.rlim_max};
        applied_ = setrlimit(RLIMIT_AS, &capped) == 0;
    }
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &before_); }

    explicit operator bool() const { return applied_; }

private:
    rlimit before_{};
    bool applied_ = false;
};

}  // namespace qv::test
