// Handles and previews in the stand-in's effect window: each shows, or sits on, the pixels of what it stands for.
#include "standin/effect_window.h"
#include "tests/support/rig.h"

namespace qv::test {
namespace {

using standin::EffectWindow;
using standin::Position;

TEST(Previews, OfASmallFrameKeepItsLastColumnAndRow) {
    constexpr int viewerControl = 25;
    // Enlarged 3.1 and about 2.07 times, by the Part's fitting: 248 wide and 248 x 45 / 80 and 248 x 68 / 120 high.
    const std::pair<Size, Size> fitted[] = {{{80, 45}, {248, 139}}, {{120, 68}, {248, 140}}};
    for (const auto& [frame, preview] : fitted) {
        Rig rig("Q_Soften", Picture(frame, grey(255)), {"Radius=0"});
        EffectWindow window(rig.instance);
        const Picture shown = window.picture();
        const HostRect control = window.frameOf(viewerControl);
        int whites = 0;
        Position first{1 << 20, 1 << 20}, last{-1, -1};
        for (int y = control.top; y < control.bottom; ++y) {
            for (int x = control.left; x < control.right; ++x) {
                if (shown.at(x, y) != grey(255)) continue;
                ++whites;
                first = {std::min(first.x, x), std::min(first.y, y)};
                last = {std::max(last.x, x), std::max(last.y, y)};
            }
        }
        EXPECT_EQ((Size{last.x - first.x + 1, last.y - first.y + 1}), preview) << frame.width;
        EXPECT_EQ(whites, preview.width * preview.height) << frame.width;
    }
}

}  // namespace
}  // namespace qv::test
