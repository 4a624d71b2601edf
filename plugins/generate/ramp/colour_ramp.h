// A gradient as colour keys along [0, 1], with a table that finds the segment of any position in constant time.
//
// A key keeps its *slot* for life; its *index* is its rank by position. The start key and the end key are always
// there, first and last. The range is cut into 1024 *cells*, plus one for position 1, and no two keys share one.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "imaging/scalar.h"

namespace qv::ramp {

/// Nominally from 0 to 1, though a damaged project may hold anything.
struct RampColour {
    float red, green, blue, alpha;

    bool operator==(const RampColour&) const = default;
};

constexpr RampColour scaleColour(const RampColour& c, float s) {
    return {c.red * s, c.green * s, c.blue * s, c.alpha * s};
}
constexpr RampColour addColours(const RampColour& a, const RampColour& b) {
    return {a.red + b.red, a.green + b.green, a.blue + b.blue, a.alpha + b.alpha};
}
constexpr RampColour subtractColours(const RampColour& a, const RampColour& b) {
    return addColours(a, scaleColour(b, -1));
}

/// For floats and for vectors of them.
template <class T>
constexpr T smoothStep(T s) {
    return s * s * (3 - 2 * s);
}

/// What is not a number becomes 0.
constexpr float clampToUnit(float v) { return v > 0 ? std::min(v, 1.0f) : 0; }

/// A key and the segment that starts at it.
struct RampKey {
    RampColour colour{};
    RampColour delta{};  ///< from `colour` to that at the segment's end
    float position = 0;
    float end = 0;  ///< the end key's segment is flat and endless
    float inverseWidth = 0;

    RampColour evaluateLinear(float t) const { return along((t - position) * inverseWidth); }
    RampColour evaluateSmooth(float t) const { return along(smoothStep((t - position) * inverseWidth)); }

private:
    RampColour along(float share) const { return addColours(colour, scaleColour(delta, share)); }
};

/// Every edit leaves the ramp ready to be read, from any number of threads. Only loading needs a `refresh`.
class ColourRamp {
public:
    static constexpr int slotCount = 128;
    static constexpr int startSlot = 0;
    static constexpr int endSlot = 1;
    static constexpr int cellCount = 1024;
    /// As an index or a slot: none. The edits ignore it, like any other that is out of range.
    static constexpr int noKey = -1;

    using Slots = std::bitset<slotCount>;

    /// Black to white. `insertKey` uses the first `capacity` slots.
    explicit ColourRamp(int capacity = slotCount) : capacity_(capacity) { reset(); }

    /// Back to black and white; `resetAll` also makes it not cyclic.
    void reset();
    void clearKeys() { reset(); }
    void resetAll();

    /// Eases into and out of each key.
    bool smooth = true;

    /// The last segment of a cyclic ramp runs into the start key's colour, so that copies join without a seam.
    bool isCyclic() const { return cyclic_; }
    void setCyclic(bool cyclic);

    // ---- Reading

    int count() const { return count_; }
    bool hasKey(int index) const { return index >= 0 && index < count_; }
    const RampKey& key(int index) const { return slots_[order_[index]]; }
    int slotOf(int index) const { return order_[index]; }
    const Slots& usedSlots() const { return used_; }
    /// The colour that the ramp has at a key.
    RampColour shownColour(int index) const { return key(cyclic_ && index == count_ - 1 ? 0 : index).colour; }

    static int cellOf(float position) { return clampInt(toInt(position * cellCount), 0, cellCount); }

    /// The last key at or before `t`; never the end key of a cyclic ramp.
    const RampKey& segmentAt(float t) const { return key(indexAt(t)); }
    /// `t` is limited to [0, 1].
    RampColour evaluate(float t) const;

    /// Both give an index. On a cyclic ramp, the start key stands in for the end key as the nearest.
    int keyAtCell(float position) const;
    int findKeyNear(float position, float tolerance) const;
    int firstFreeSlot() const;

    // ---- Editing, by index

    /// The new key's index; none when the position is outside [0, 1], its cell is taken or the ramp is full.
    int insertKey(const RampColour& colour, float position);
    /// The start key and the end key stay.
    bool deleteKey(int index);
    /// The key's index afterwards. The start key and the end key do not move.
    int moveKey(int index, float position);
    bool setKeyColour(int index, const RampColour& colour);

    // ---- Loading, by slot; ends with `refresh`

    void appendSlot(int slot);
    /// Takes any position; the start key and the end key keep their own. What is not finite is limited to [0, 1] at
    /// once (not a number as 0). Any other key outside [0, 1] shares a cell with an end, so `refresh` brings it within
    /// the range as it pushes keys apart.
    void setSlotKey(int slot, const RampColour& colour, float position);
    void refresh();

private:
    bool isInner(int index) const { return index > 0 && index < count_ - 1; }
    int indexOfSlot(int slot) const;

    int indexAt(float t) const {
        // A key's own cell names that key, also for a position just below it.
        int index = lookup_[cellOf(t)];
        while (index > 0 && key(index).position > t) --index;
        return index;
    }

    static int comparePositions(const RampKey& a, const RampKey& b) {
        return (a.position > b.position) - (a.position < b.position);
    }
    void separateKeys();
    void sortKeys();
    void rebuildLookup();
    void updateSegment(int index);
    void updateAllSegments();

    int capacity_;
    int count_ = 0;
    bool cyclic_ = false;
    Slots used_;
    std::array<RampKey, slotCount> slots_;
    std::array<std::uint8_t, slotCount> order_{};       // slots, by position
    std::array<std::uint8_t, cellCount + 1> lookup_{};  // indices, by cell
};

}  // namespace qv::ramp
