// Zero-terminated strings and byte order.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace qv {

inline std::size_t stringLength(const char* text) { return std::strlen(text); }

// Copies the terminator too, so `to` needs room for the length plus one, and the two must not
// overlap.
inline void copyString(char* to, const char* from) { std::memcpy(to, from, stringLength(from) + 1); }

/// Null when there is no memory.
inline std::unique_ptr<char[]> duplicateString(const char* text) {
    std::unique_ptr<char[]> copy(new (std::nothrow) char[stringLength(text) + 1]);
    if (copy) copyString(copy.get(), text);
    return copy;
}

/// -1, 0 or 1. Unlike `strcmp`, it takes bytes as signed.
inline int compareStrings(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    // Equal bytes here mean that both strings ended. The byte 0xE9 counts as -23 and so sorts
    // before 'A', which is 65.
    return *a == *b ? 0 : static_cast<signed char>(*a) > static_cast<signed char>(*b) ? 1 : -1;
}

// A negative count would turn into a huge size in `memcpy`, so it copies nothing.
inline void* copyBytes(void* to, const void* from, int count) { return count < 1 ? to : std::memcpy(to, from, count); }

inline void reverseBytes4(void* word) { std::reverse(static_cast<char*>(word), static_cast<char*>(word) + 4); }

template <class T>
void swapByteOrder(T& field) {
    static_assert(sizeof(T) == 4);
    reverseBytes4(&field);
}

}  // namespace qv
