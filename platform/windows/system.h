// Windows' own header, and what the files of this folder share on top of it.
#pragma once

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <memory>
#include <type_traits>

namespace qv::platform {

/// The plug-in library that this code is part of, as `DllMain` was told; null in a program.
inline HINSTANCE moduleHandle = nullptr;

/// A handle that is given back through `Release` when it goes out of scope.
template <class Handle, auto& Release>
struct Releaser {
    void operator()(Handle handle) const { Release(handle); }
};
template <class Handle, auto& Release>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Releaser<Handle, Release>>;

}  // namespace qv::platform
