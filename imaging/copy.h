// Ready-made runs that fill a map, or move pixels into it through the source's origin, crop window and edge modes.
#pragma once

#include "imaging/operation.h"

namespace qv {

template <class M>
class FillGenerator final : public Generator<M> {
public:
    explicit FillGenerator(const typename M::Element& value) : value_(value) {}

private:
    void processBand(M& map) override {
        this->forEachRow([&](int y) {
            const auto row = map.row(this->columnRange(), y);
            std::fill(row.begin(), row.end(), value_);
        });
    }

    typename M::Element value_;
};

template <class M = Map8>
class CopyOperation final : public Operation<M> {
    void processBand(const M& src, M& dst) override {
        const Interval columns = this->columnRange();
        this->forEachRow([&](int y) { src.readRow(columns.first, y, dst.row(columns, y)); });
    }
};

/// What of a layer serves as a matte, in the order of the popups that choose it.
enum class MatteChannel { Luminance, InvertedLuminance, Alpha, InvertedAlpha };

/// Makes a map whose luminance is the chosen matte channel of the source. Plain luminance needs no such run.
class ChannelConvertOperation final : public Operation<Map8> {
public:
    explicit ChannelConvertOperation(MatteChannel mode) : mode_(mode) {}

private:
    void processBand(const Map8& src, Map8& dst) override;

    MatteChannel mode_;
};

}  // namespace qv
