// How carefully an effect reads its source.
#pragma once

namespace qv {

/// The "Filtering" popup.
enum class FilterLevel { Low, Medium, High, GlobalDefault };

/// What the first three levels mean to a warp.
enum class FilterMode { Nearest, Bilinear, Mip };

/// Never `GlobalDefault`: that one follows the host's render quality.
FilterLevel resolveFilterLevel(FilterLevel level, bool highQuality);

constexpr FilterMode filterModeOf(FilterLevel resolved) { return static_cast<FilterMode>(resolved); }

}  // namespace qv
