// Walks arrays of any length a vector at a time, so that one loop body serves the last few items too.
#pragma once

#include <algorithm>

#include "imaging/simd.h"

namespace qv::simd {

/// The items of a run from `first` on, as many as a vector holds or as are left.
template <int N>
struct Group {
    int first, count;

    /// Spare lanes repeat the last item, so they take no path that it does not.
    Floats<N> load(const float* run) const {
        if (count == N) [[likely]]
            return simd::load<Floats<N>>(run + first);
        float padded[N];
        for (int i = 0; i < N; ++i) padded[i] = run[first + std::min(i, count - 1)];
        return simd::load<Floats<N>>(padded);
    }

    template <class T, class V>
    void store(T* run, V values) const {
        if (count == N) [[likely]]
            return simd::store(run + first, values);
        T all[N];
        simd::store(all, values);
        std::copy_n(all, count, run + first);
    }
};

/// Calls `work(Group<N>)` until `count` items are covered.
template <int N, class Work>
void forEachGroup(Lanes<N>, int count, Work work) {
    for (int first = 0; first < count; first += N) work(Group<N>{first, std::min(N, count - first)});
}

}  // namespace qv::simd
