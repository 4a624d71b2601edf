/*
 * Keeps a gradient's keys in fixed slots and derives from them an order by position, a table from
 * cell to key and the segment that starts at each key. An edit changes the keys or their order and
 * then runs `refresh`, or just the upkeep that the change calls for. `evaluate` finds its segment
 * through the table and interpolates once. Loading goes through `appendSlot` and `setSlotKey`,
 * which leave the derived data stale until `refresh`. Slots 0 and 1 hold the ends, and
 * `separateKeys` and `sortKeys` rely on both being in use.
 */
#include "plugins/generate/ramp/colour_ramp.h"

#include <cmath>
#include <span>

#include "imaging/random.h"

namespace qv::ramp {
namespace {

constexpr float cellWidth = 1.0f / ColourRamp::cellCount;

/// One pass in which keys that share a cell are pushed away from their near neighbours. The first two positions are
/// the ramp's ends, which push but stay. False when no cell is shared.
bool pushApart(std::span<float> positions, float strength, std::uint32_t& random) {
    std::array<float, ColourRamp::slotCount> pushes{};
    ColourRamp::Slots collided;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        for (std::size_t j = i + 1; j < positions.size(); ++j) {
            if (ColourRamp::cellOf(positions[i]) == ColourRamp::cellOf(positions[j])) collided.set(i).set(j);
            // A thousandth of a cell of jitter gives keys at the very same position a direction.
            float distance = positions[i] - positions[j];
            if (std::abs(distance) < 0.97656244f)
                distance += (float(2 * nextRandom15(random)) / 32767 - 1) * 9.765625e-7f;
            // Keys a cell or more apart do not push each other. Jitter aside, keys 512.2 and 512.4
            // cells along are 0.2 apart, so at strength 1 each is pushed by 0.8, to 511.4 and
            // 513.2.
            const float push = std::max(cellWidth - std::abs(distance), 0.0f) * (distance < 0 ? -strength : strength);
            pushes[i] += push;
            pushes[j] -= push;
        }
    }
    for (std::size_t i = 2; i < positions.size(); ++i) {
        if (collided[i]) positions[i] = clampToUnit(positions[i] + pushes[i]);
    }
    return collided.any();
}

}  // namespace

void ColourRamp::reset() {
    slots_[startSlot] = {.colour = {0, 0, 0, 1}, .position = 0};
    slots_[endSlot] = {.colour = {1, 1, 1, 1}, .position = 1};
    used_ = Slots().set(startSlot).set(endSlot);
    order_ = {startSlot, endSlot};
    count_ = 2;
    refresh();
}

void ColourRamp::resetAll() {
    cyclic_ = false;
    reset();
}

// No key moves, so there is nothing to separate or sort. Only the table's last cell and the
// segment before the end key depend on the flag.
void ColourRamp::setCyclic(bool cyclic) {
    cyclic_ = cyclic;
    rebuildLookup();
    updateAllSegments();
}

// ---- Reading

RampColour ColourRamp::evaluate(float t) const {
    t = clampToUnit(t);
    const RampKey& segment = segmentAt(t);
    return smooth ? segment.evaluateSmooth(t) : segment.evaluateLinear(t);
}

int ColourRamp::keyAtCell(float position) const {
    for (int index = 0; index < count_; ++index) {
        if (cellOf(key(index).position) == cellOf(position)) return index;
    }
    return noKey;
}

// The tolerance shrinks to the best distance so far. As the test is strict, the lower index wins a
// tie, and a key at exactly the tolerance is not found.
int ColourRamp::findKeyNear(float position, float tolerance) const {
    int nearest = noKey;
    for (int index = 0; index < count_; ++index) {
        const float distance = std::abs(key(index).position - position);
        if (distance < tolerance) {
            nearest = index;
            tolerance = distance;
        }
    }
    return cyclic_ && nearest == count_ - 1 ? 0 : nearest;
}

int ColourRamp::firstFreeSlot() const {
    for (int slot = 0; slot < capacity_; ++slot) {
        if (!used_[slot]) return slot;
    }
    return noKey;
}

int ColourRamp::indexOfSlot(int slot) const { return int(std::ranges::find(order_, slot) - order_.begin()); }

// ---- Editing

int ColourRamp::insertKey(const RampColour& colour, float position) {
    const int slot = firstFreeSlot();
    // Comparing with the clamped position also turns away what is not a number, since that equals
    // nothing.
    if (slot == noKey || position != clampToUnit(position) || keyAtCell(position) != noKey) return noKey;
    appendSlot(slot);
    setSlotKey(slot, colour, position);
    refresh();
    return indexOfSlot(slot);
}

bool ColourRamp::deleteKey(int index) {
    if (!isInner(index)) return false;
    used_.reset(order_[index]);
    std::shift_left(order_.begin() + index, order_.begin() + count_--, 1);
    refresh();
    return true;
}

int ColourRamp::moveKey(int index, float position) {
    if (!isInner(index)) return index;
    const int slot = order_[index];
    // Kept one cell away from either end, so that it shares no cell with them. It may still land
    // in another inner key's cell, and then `refresh` pushes both apart.
    slots_[slot].position = std::clamp(clampToUnit(position), cellWidth, 1 - cellWidth);
    refresh();
    return indexOfSlot(slot);
}

bool ColourRamp::setKeyColour(int index, const RampColour& colour) {
    if (!hasKey(index)) return false;
    slots_[order_[index]].colour = colour;
    updateAllSegments();
    return true;
}

// ---- Loading

void ColourRamp::appendSlot(int slot) {
    if (slot < 0 || slot >= slotCount || used_[slot]) return;
    used_.set(slot);
    // The new slot goes in just before the end key, which stays last: 0, 1 becomes 0, 5, 1 when
    // slot 5 is added.
    order_[count_ - 1] = std::uint8_t(slot);
    order_[count_++] = endSlot;
}

void ColourRamp::setSlotKey(int slot, const RampColour& colour, float position) {
    if (slot < 0 || slot >= slotCount || !used_[slot]) return;
    slots_[slot].colour = colour;
    if (slot > endSlot) slots_[slot].position = std::isfinite(position) ? position : clampToUnit(position);
}

// ---- Upkeep

void ColourRamp::refresh() {
    // Pushing keys apart may change their order, so it precedes sorting, and the table and the
    // segments are read off the sorted order.
    separateKeys();
    sortKeys();
    rebuildLookup();
    updateAllSegments();
}

/// Goes by slot and from a fixed seed, so that the same keys always end up in the same places.
void ColourRamp::separateKeys() {
    std::array<float, slotCount> positions;
    for (int slot = 0, i = 0; i < count_; ++slot) {
        if (used_[slot]) positions[i++] = slots_[slot].position;
    }

    constexpr int mostPasses = 1000;
    std::uint32_t random = 1;
    float strength = 1;
    // The growing strength helps crowded keys to spread, and the limit on passes ends the loop
    // even if some still share a cell.
    for (int pass = 0; pass < mostPasses && pushApart(std::span(positions).first(count_), strength, random); ++pass)
        strength = std::min(strength * 1.01f, 100.0f);

    for (int slot = 0, i = 0; i < count_; ++slot) {
        if (used_[slot]) slots_[slot].position = positions[i++];
    }
}

void ColourRamp::sortKeys() {
    std::sort(order_.begin() + 1, order_.begin() + count_ - 1,
              [&](int a, int b) { return comparePositions(slots_[a], slots_[b]) < 0; });
}

void ColourRamp::rebuildLookup() {
    // A key's cells run from its own up to the next key's. With keys at 0, 0.5 and 1, cells 0 to
    // 511 hold 0, cells 512 to 1023 hold 1, and the last cell holds 2, or 1 on a cyclic ramp.
    for (int index = 0; index < count_ - 1; ++index) {
        const auto cellAt = [&](int i) { return lookup_.begin() + cellOf(key(i).position); };
        std::fill(cellAt(index), cellAt(index + 1), std::uint8_t(index));
    }
    lookup_.back() = std::uint8_t(count_ - (cyclic_ ? 2 : 1));
}

void ColourRamp::updateSegment(int index) {
    RampKey& start = slots_[order_[index]];
    const bool isLast = index == count_ - 1;
    start.end = isLast ? std::numeric_limits<float>::infinity() : key(index + 1).position;
    start.delta = isLast ? RampColour{} : subtractColours(shownColour(index + 1), start.colour);
    start.inverseWidth = safeReciprocal(start.end - start.position);
}

void ColourRamp::updateAllSegments() {
    for (int index = 0; index < count_; ++index) updateSegment(index);
}

}  // namespace qv::ramp
