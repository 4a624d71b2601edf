#include "plugins/stylise/sparkle/fft_length.h"

#include <algorithm>
#include <array>

namespace qv::sparkle {
namespace {

/// Costs are times, of which only the order matters.
struct LengthCost {
    int length;
    double cost;
};

constexpr LengthCost measured[] = {
    {1, 0.000052},    {2, 0.000061},     {3, 0.000030},      {8, 0.000062},   {14, 0.000123},
    {15, 0.000050},   {16, 0.000086},    {104, 0.000391},    {105, 0.000358}, {112, 0.000367},
    {720, 0.002783},  {770, 0.003392},   {780, 0.003553},    {792, 0.003198}, {1001, 0.005066},
    {1008, 0.003902}, {90090, 0.833333}, {102960, 0.789474}, {360360, 3.75},  {720720, 7.5},
};

/// Fitted to the measurements: what a pass of each radix costs for every value, and what a call costs by itself.
constexpr LengthCost passes[] = {{16, 1.35e-6}, {13, 2.05e-6}, {11, 1.7e-6}, {9, 1.35e-6}, {8, 1e-6},
                                 {7, 1.25e-6},  {5, 1.05e-6},  {4, 0.75e-6}, {3, 0.75e-6}, {2, 0.55e-6}};
constexpr double callCost = 50e-6;

constexpr double costOf(int length) {
    for (const LengthCost& known : measured) {
        if (known.length == length) return known.cost;
    }
    double cost = callCost;
    for (int rest = length; const auto [radix, perValue] : passes) {
        if (rest % radix != 0) continue;
        rest /= radix;
        cost += perValue * length;
    }
    return cost;
}

/// Divisors come in pairs, so the table fills from both ends.
constexpr auto lengthTable = [] {
    std::array<LengthCost, 240> table{};
    for (int length = 1, found = 0; length * length < longestFft; ++length) {
        if (longestFft % length != 0) continue;
        table[found++] = {length, costOf(length)};
        table[table.size() - found] = {longestFft / length, costOf(longestFft / length)};
    }
    return table;
}();

}  // namespace

int chooseFftLength(int need, int limit) {
    const auto longest = lengthTable.end() - 1;
    auto best = std::partition_point(lengthTable.begin(), longest, [&](LengthCost c) { return c.length < need; });
    for (auto other = best; other != longest && other->length <= limit; ++other) {
        if (other->cost < best->cost) best = other;
    }
    return best->length;
}

int chooseEvenFftLength(int need) {
    for (;; ++need) {
        const int length = chooseFftLength(need, 2 * need);
        if (length % 2 == 0) return length;
    }
}

}  // namespace qv::sparkle
