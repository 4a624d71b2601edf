// A growable array that keeps its first few elements in place, so that a simple row needs no heap memory.
#pragma once

#include <array>
#include <cstdio>
#include <vector>

namespace qv::wipe {

template <class T, int InPlace = 16>
class Bunch {
public:
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    /// Keeps the storage.
    void clear() { count_ = 0; }

    void append(T element) {
        if (count_ == capacity()) grow();
        begin()[count_++] = std::move(element);
    }

    /// An index out of range is reported, and gives the first element.
    const T& operator[](int i) const { return begin()[checked(i, "Bunch::[], subscript out of range\n")]; }
    T* getNthPtr(int n) { return begin() + checked(n, "Bunch::getNthPtr, subscript out of range\n"); }

    T* begin() { return heap_.empty() ? inPlace_.data() : heap_.data(); }
    const T* begin() const { return heap_.empty() ? inPlace_.data() : heap_.data(); }
    T* end() { return begin() + count_; }
    const T* end() const { return begin() + count_; }

private:
    int capacity() const { return heap_.empty() ? InPlace : int(heap_.size()); }

    void grow() {
        std::vector<T> larger(2 * std::size_t(count_));
        std::move(begin(), end(), larger.begin());
        heap_ = std::move(larger);
    }

    int checked(int i, const char* complaint) const {
        if (i >= 0 && i < count_) return i;
        std::fputs(complaint, stderr);
        return 0;
    }

    std::array<T, InPlace> inPlace_{};
    std::vector<T> heap_;
    int count_ = 0;
};

}  // namespace qv::wipe
