// Keeps edges apart from arithmetic: an inner loop gets plain contiguous pixels, whatever the edge modes.
#pragma once

#include <vector>

#include "imaging/pixel_map.h"

namespace qv {

/// Reads fixed columns of any row of a map. One reader serves one thread.
template <class T>
class RowReader {
public:
    RowReader(const PixelMap<T>& map, Interval columns) : map_(map), columns_(columns) {}

    /// The pixel of the first column, the others behind it: in the map itself where the row lies straight in the
    /// crop window, else in a buffer that the next call reuses.
    const T* row(int y) {
        const PixelRun<T> run = map_.rowSpan(columns_.first, y);
        if (run.step == 1 && run.count >= columns_.size()) return run.pixels;
        buffer_.resize(columns_.size());
        map_.readRow(columns_.first, y, buffer_);
        return buffer_.data();
    }

private:
    const PixelMap<T>& map_;
    Interval columns_;
    std::vector<T> buffer_;
};

}  // namespace qv
