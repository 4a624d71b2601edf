// Vectors of lanes, and the one place where the instruction set is chosen.
//
// Code is written once, as a plain loop or over the vector types below, and `dispatch` compiles it twice: for SSE2 and
// for AVX2. Both do the same arithmetic in the same order, so both give the same pixels.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/processor.h"

/// Before a loop whose output may be its input, but never another iteration's.
#ifdef __clang__
#define QV_INDEPENDENT_ITERATIONS
#else
#define QV_INDEPENDENT_ITERATIONS _Pragma("GCC ivdep")
#endif

namespace qv::simd {

/// How many 32-bit lanes a register has.
template <int N>
using Lanes = std::integral_constant<int, N>;

namespace detail {

template <class T, int N>
struct VectorOf {
    typedef T Type __attribute__((vector_size(N * sizeof(T))));  // NOLINT(modernize-use-using): GCC needs a typedef
};

template <int N, class Work>
void invoke(Work& work) {
    if constexpr (std::is_invocable_v<Work&, Lanes<N>>)
        work(Lanes<N>{});
    else
        work();
}

// Flattening inlines all that `work` calls, which thereby takes on the function's instruction set.
template <class Work>
[[gnu::flatten, gnu::noinline]] void withSse2(Work& work) {
    invoke<4>(work);
}

template <class Work>
[[gnu::flatten, gnu::noinline, gnu::target("avx2")]] void withAvx2(Work& work) {
    invoke<8>(work);
}

inline const bool useAvx2 = platform::hasAvx2();

}  // namespace detail

/// Runs `work()` or `work(Lanes<N>)` with the widest instructions the machine has. Wrap a row's loop, not a pixel:
/// everything visible from `work` is inlined into it, and vectors must not be passed to functions that are not.
template <class Work>
void dispatch(Work&& work) {
    if (detail::useAvx2)
        detail::withAvx2(work);
    else
        detail::withSse2(work);
}

/// Operators work lane by lane, with a scalar on either side; a comparison gives a mask for `mask ? a : b`.
template <class T, int N>
using Vector = typename detail::VectorOf<T, N>::Type;
template <int N>
using Floats = Vector<float, N>;
template <int N>
using Ints = Vector<std::int32_t, N>;

template <class V>
using ElementOf = std::remove_cvref_t<decltype(V{}[0])>;
template <class V>
inline constexpr int laneCount = sizeof(V) / sizeof(ElementOf<V>);

/// Neither needs alignment.
template <class V>
V load(const void* from) {
    V v;
    std::memcpy(&v, from, sizeof v);
    return v;
}
template <class V>
void store(void* to, V v) {
    std::memcpy(to, &v, sizeof v);
}

/// The vector whose lane i is `f(i)`.
template <class V, class F>
V generate(F f) {
    return [&]<int... I>(std::integer_sequence<int, I...>) { return V{ElementOf<V>(f(I))...}; }
    (std::make_integer_sequence<int, laneCount<V>>{});
}

/// As a shuffle: GCC 12 turns the plainer forms into eight insertions, and leaves those inside the loop.
template <class V>
V splat(ElementOf<V> value) {
    const V first{value};
    return [&]<int... I>(std::integer_sequence<int, I...>) { return __builtin_shufflevector(first, first, (0 * I)...); }
    (std::make_integer_sequence<int, laneCount<V>>{});
}

/// 0, 1, 2 and so on.
template <class V>
V iota() {
    return generate<V>([](int i) { return i; });
}

/// Floats become ints as by `toInt`: that is what the instruction does.
template <class T, class V>
Vector<T, laneCount<V>> convert(V v) {
    return __builtin_convertvector(v, Vector<T, laneCount<V>>);
}

template <class V>
V min(V a, V b) {
    return b < a ? b : a;
}
template <class V>
V max(V a, V b) {
    return a < b ? b : a;
}
template <class V>
V clamp(V v, ElementOf<V> lo, ElementOf<V> hi) {
    return min(max(v, splat<V>(lo)), splat<V>(hi));
}

/// For lanes within the range of an int.
template <class V>
Ints<laneCount<V>> floorToInt(V v) {
    const auto whole = convert<std::int32_t>(v);
    return whole + (convert<float>(whole) > v);  // a true lane is -1
}

// An AVX2 instruction stands in a function of its own, and that takes references: were it ever not inlined, its
// caller would pass vectors in another way than it expects them.
namespace detail {

inline int signBits(const Ints<4>& mask) { return _mm_movemask_ps(reinterpret_cast<__m128>(mask)); }
[[gnu::target("avx2")]] inline int signBits(const Ints<8>& mask) {
    return _mm256_movemask_ps(reinterpret_cast<__m256>(mask));
}

inline void takeRoot(Floats<4>& v) { v = _mm_sqrt_ps(v); }
[[gnu::target("avx2")]] inline void takeRoot(Floats<8>& v) { v = _mm256_sqrt_ps(v); }

}  // namespace detail

template <class Mask>
bool any(Mask mask) {
    return detail::signBits(mask) != 0;
}
template <class Mask>
bool all(Mask mask) {
    return detail::signBits(mask) == (1 << laneCount<Mask>)-1;
}

template <class V>
V sqrt(V v) {
    detail::takeRoot(v);
    return v;
}

}  // namespace qv::simd
