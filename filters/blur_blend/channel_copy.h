// Runs that move single channels: between two pictures, and between a picture and a map of one value a pixel.
#pragma once

#include "imaging/operation.h"

namespace qv {

/// Copies the bytes under a mask from the source; the destination keeps its others.
class MaskedCopyOperation : public Operation<Map8> {
protected:
    explicit MaskedCopyOperation(std::uint32_t mask) : mask_(mask) {}

private:
    void processBand(const Map8& src, Map8& dst) override;

    std::uint32_t mask_;
};

/// Fills in the three channels that a one-channel blur has left alone.
class ChannelCopyOperation final : public MaskedCopyOperation {
public:
    explicit ChannelCopyOperation(Channel blurred) : MaskedCopyOperation(~Pixel8::maskOf(blurred)) {}
};

class CopyAlphaOperation final : public MaskedCopyOperation {
public:
    CopyAlphaOperation() : MaskedCopyOperation(Pixel8::maskOf(Channel::Alpha)) {}
};

class SetAlphaGenerator final : public Generator<Map8> {
public:
    explicit SetAlphaGenerator(int alpha) : alpha_(alpha) {}

private:
    void processBand(Map8& map) override;

    int alpha_;
};

template <class M>
class ChannelToMapOperation final : public Operation<Map8, M> {
public:
    explicit ChannelToMapOperation(Channel channel) : channel_(channel) {}

private:
    void processBand(const Map8& src, M& dst) override {
        this->transformBand(
            dst, [channel = channel_](Pixel8 p) { return typename M::Element(p[channel]); }, src);
    }

    Channel channel_;
};

/// Writes each value, limited to 0..255, into all four bytes.
class MapToArgbOperation final : public Operation<IntMap, Map8> {
public:
    /// `Opaque` gives alpha 255 wherever the value comes from the map and not from its edge colour.
    enum class Alpha { FromValue, Opaque };

    explicit MapToArgbOperation(Alpha alpha = Alpha::FromValue) : alpha_(alpha) {}

private:
    void processBand(const IntMap& src, Map8& dst) override;

    Alpha alpha_;
};

}  // namespace qv
