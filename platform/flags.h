// Bit operations for the enumerations that are sets of flags.
#pragma once

#include <type_traits>

namespace qv {

/// Specialised as true beside each enumeration whose values are bits.
template <class E>
inline constexpr bool isFlagSet = false;

template <class E>
concept FlagSet = isFlagSet<E>;

template <FlagSet E>
constexpr auto bits(E flags) {
    return static_cast<std::underlying_type_t<E>>(flags);
}

template <FlagSet E>
constexpr E operator|(E a, E b) {
    return static_cast<E>(bits(a) | bits(b));
}

template <FlagSet E>
constexpr E& operator|=(E& a, E b) {
    return a = a | b;
}

/// Whether any of `wanted` is set.
template <FlagSet E>
constexpr bool has(E flags, E wanted) {
    return (bits(flags) & bits(wanted)) != 0;
}

}  // namespace qv
