// Fuzzy logic on pixels: true is the white level `m`, "and" a product. All four channels are treated alike.
#pragma once

#include "imaging/pixel.h"

namespace qv {

enum class LogicOp { And, Or, Xor, AndNot, NotAnd, Nor, Xnor, Implies, ImpliedBy, Nand };

/// One channel of an operation, in any number type. `overWhite` divides a product by `m` as that type requires.
template <class T, class Divide>
constexpr T fuzzyChannel(LogicOp op, T a, T b, T m, Divide overWhite) {
    switch (op) {
        case LogicOp::And: return overWhite(a * b);
        case LogicOp::Or: return a + b - overWhite(a * b);
        case LogicOp::Xor: return a + b - overWhite(2 * a * b);
        case LogicOp::AndNot: return a - overWhite(a * b);
        case LogicOp::NotAnd: return b - overWhite(a * b);
        case LogicOp::Nor: return m - (a + b - overWhite(a * b));
        case LogicOp::Xnor: return m - (a + b - overWhite(2 * a * b));
        case LogicOp::Implies: return m - (a - overWhite(a * b));
        case LogicOp::ImpliedBy: return m - (b - overWhite(a * b));
        case LogicOp::Nand: return m - overWhite(a * b);
    }
    return T{};
}

/// In integers; `m` must not be 0.
constexpr Pixel8 fuzzy(LogicOp op, Pixel8 p, Pixel8 q, int m) {
    return perChannel(p, q, [=](int a, int b) { return fuzzyChannel(op, a, b, m, [=](int v) { return v / m; }); });
}

/// In double precision; not clamped.
constexpr Pixel4f fuzzy(LogicOp op, const Pixel4f& p, const Pixel4f& q, double m) {
    return perChannel(p, q,
                      [=](double a, double b) { return fuzzyChannel(op, a, b, m, [=](double v) { return v / m; }); });
}

constexpr Pixel8 fuzzyAnd(Pixel8 p, Pixel8 q, int m) { return fuzzy(LogicOp::And, p, q, m); }
constexpr Pixel4f fuzzyNand(Pixel4f p, Pixel4f q, double m) { return fuzzy(LogicOp::Nand, p, q, m); }
constexpr Pixel4f fuzzyOr(Pixel4f p, Pixel4f q, double m) { return fuzzy(LogicOp::Or, p, q, m); }
constexpr Pixel4f fuzzyNor(Pixel4f p, Pixel4f q, double m) { return fuzzy(LogicOp::Nor, p, q, m); }
constexpr Pixel4f fuzzyXor(Pixel4f p, Pixel4f q, double m) { return fuzzy(LogicOp::Xor, p, q, m); }
constexpr Pixel4f fuzzyXnor(Pixel4f p, Pixel4f q, double m) { return fuzzy(LogicOp::Xnor, p, q, m); }
constexpr Pixel4f fuzzyAndNot(Pixel4f p, Pixel4f q, double m) { return fuzzy(LogicOp::AndNot, p, q, m); }
constexpr Pixel4f fuzzyImplies(Pixel4f p, Pixel4f q, double m) { return fuzzy(LogicOp::Implies, p, q, m); }
constexpr Pixel4f fuzzyNotAnd(Pixel4f p, Pixel4f q, double m) { return fuzzy(LogicOp::NotAnd, p, q, m); }
constexpr Pixel4f fuzzyImpliedBy(Pixel4f p, Pixel4f q, double m) { return fuzzy(LogicOp::ImpliedBy, p, q, m); }

}  // namespace qv
