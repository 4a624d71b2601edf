/*
 * Answers the host's requests about a colour-key value kept in a host handle. A dispatcher picks
 * the function for each request; those that yield a value build it on the stack and finish in
 * store, so a result handle is written only once the value is complete. Each pass through assign
 * keeps the keys but moves the origin on: a declared value becomes a copy of one, and anything
 * else becomes derived. The flat form is the same struct with the words of its keys byte-swapped.
 */
#include "host/colour_keys.h"

#include <cstring>

#include "imaging/bytes.h"
#include "imaging/scalar.h"
#include "platform/host_memory.h"

namespace qv {
namespace {

using LockedKeys = Locked<ColourKeyData>;
using enum HostError;

// 14 keys of 24 bytes and an origin of 4 make 340.
constexpr std::uint32_t flatSize = sizeof(ColourKeyData);

ColourKeyData defaultValue() {
    ColourKeyData value;
    value.setDefaults();
    return value;
}

HostError store(const InData& in, const ColourKeyData& value, Handle* result) {
    const Handle handle = newHandleOf(in, value);
    if (!handle) return OutOfMemory;
    *result = handle;
    return None;
}

/// A null handle stands for the default value.
HostError copy(const InData& in, const ArbitraryRequest& request) {
    ColourKeyData value = defaultValue();
    if (request.value) {
        const LockedKeys source(in, request.value);
        if (!source) return StructureDamaged;
        value.assign(*source);
    }
    return store(in, value, request.result);
}

// Swapping twice restores the words, so this serves both directions. The origin moves on as in any
// copy: a declared value is written out as CopyOfDeclared.
ColourKeyData inOtherByteOrder(const ColourKeyData& source) {
    ColourKeyData value;
    value.assign(source);
    value.swapBytes();
    return value;
}

// The host's flat buffers need not be aligned, hence the copies.
HostError flatten(const InData& in, const ArbitraryRequest& request) {
    if (request.bufferSize != flatSize) return StructureDamaged;
    if (!request.value) return None;
    const LockedKeys value(in, request.value);
    if (!value) return BadCallbackParameter;
    const ColourKeyData flat = inOtherByteOrder(*value);
    std::memcpy(request.buffer, &flat, flatSize);
    return None;
}

HostError unflatten(const InData& in, const ArbitraryRequest& request) {
    if (request.bufferSize != flatSize) return StructureDamaged;
    ColourKeyData flat;
    std::memcpy(&flat, request.buffer, flatSize);
    return store(in, inOtherByteOrder(flat), request.result);
}

HostError interpolate(const InData& in, const ArbitraryRequest& request) {
    // Remains the result if either side is null. Its origin is Derived whatever the two sides
    // have, as interpolating touches only the keys.
    ColourKeyData value = defaultValue();
    if (request.value && request.other) {
        const LockedKeys left(in, request.value);
        const LockedKeys right(in, request.other);
        if (!left || !right) return BadCallbackParameter;
        value.interpolate(*left, *right, float(request.fraction));
    }
    return store(in, value, request.result);
}

HostError compare(const InData& in, const ArbitraryRequest& request) {
    *request.comparison = Comparison::Equal;
    if (!request.value || !request.other) return None;
    const LockedKeys a(in, request.value);
    const LockedKeys b(in, request.other);
    // Unused keys count too, with whatever words they hold, but the origin does not. A value that
    // cannot be locked is reported as different, besides the error below.
    if (!a || !b || !a->equals(*b)) *request.comparison = Comparison::NotEqual;
    return a && b ? None : StructureDamaged;
}

}  // namespace

void ColourKey::swapBytes() {
    swapByteOrder(position);
    for (float& component : colour) swapByteOrder(component);
    swapByteOrder(used);
}

void ColourKey::interpolate(const ColourKey& a, const ColourKey& b, float t) {
    // Comes out as 0 or 1. A key that only one side uses is unused at every t, even at 0 and 1,
    // rather than fading in or out.
    used = a.used && b.used;
    if (!used) return;
    // Positions 0.2 and 0.6 at t = 0.25 give 0.3.
    position = lerp(a.position, b.position, t);
    for (std::size_t i = 0; i < colour.size(); ++i) colour[i] = lerp(a.colour[i], b.colour[i], t);
}

void ColourKeyData::setDefaults() {
    keys = {ColourKey{.position = 0, .colour = {0, 0, 0, 1}, .used = 1},
            ColourKey{.position = 1, .colour = {1, 1, 1, 1}, .used = 1}};
}

void ColourKeyData::assign(const ColourKeyData& source) {
    keys = source.keys;
    origin = source.origin == Origin::Declared ? Origin::CopyOfDeclared : Origin::Derived;
}

void ColourKeyData::swapBytes() {
    for (ColourKey& key : keys) key.swapBytes();
}

void ColourKeyData::interpolate(const ColourKeyData& a, const ColourKeyData& b, float t) {
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i].interpolate(a.keys[i], b.keys[i], t);
}

HostError newColourKeyData(const InData& in, Handle* result, const ColourKeyData* source) {
    // Only a value made from a source is Declared; the default one is Derived, and so are its
    // copies.
    return store(in, source ? ColourKeyData{source->keys, ColourKeyData::Origin::Declared} : defaultValue(), result);
}

HostError handleArbitraryData(const HostCall& call, const ArbitraryRequest& request) {
    // Values here carry no reference, so a request with one is refused before any handle is
    // touched.
    if (request.reference) return StructureDamaged;
    switch (request.selector) {
        case ArbitrarySelector::New: return newColourKeyData(call.in, request.result);
        case ArbitrarySelector::Copy: return copy(call.in, request);
        case ArbitrarySelector::Flatten: return flatten(call.in, request);
        case ArbitrarySelector::Unflatten: return unflatten(call.in, request);
        case ArbitrarySelector::Interpolate: return interpolate(call.in, request);
        case ArbitrarySelector::Compare: return compare(call.in, request);
        case ArbitrarySelector::FlatSize: *request.size = flatSize; break;
        case ArbitrarySelector::PrintSize: *request.size = 0; break;
        case ArbitrarySelector::Dispose:
            if (request.value) call.in.utilities->disposeHandle(request.value);
            break;
        // Any other request reports success and changes nothing.
        default: break;
    }
    return None;
}

}  // namespace qv
