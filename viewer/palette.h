// The colours of the widgets.
#pragma once

namespace qv {

// Holds the widgets' colours as compile-time constants of red, green and blue from 0 to 1, without
// opacity. Being inline, they can sit in a header that many sources include and not clash at link
// time.
struct UiColour {
    float red, green, blue;

    // Compares the floats exactly, so a computed colour may differ from a constant that looks the
    // same.
    bool operator==(const UiColour&) const = default;
};

inline constexpr UiColour colourBlack{0, 0, 0};
inline constexpr UiColour colourWhite{1, 1, 1};
inline constexpr UiColour colourRed{1, 0, 0};
inline constexpr UiColour colourOlive{0.7f, 0.7f, 0};

inline constexpr UiColour colourBevelLight{0.8f, 0.8f, 0.8f};
inline constexpr UiColour colourBevelDark{0.1f, 0.1f, 0.1f};
inline constexpr UiColour colourPanelGrey{0.6f, 0.6f, 0.6f};
inline constexpr UiColour colourTabSelected{0.9f, 0.9f, 0.9f};

inline constexpr UiColour colourArrowBlue{0.1f, 0.1f, 0.7f};
inline constexpr UiColour colourArrowGreen{0.1f, 0.9f, 0.1f};

// Yellow, cyan, magenta and orange: the four differ in hue, not just in brightness.
inline constexpr UiColour colourCropX0{0.9f, 0.9f, 0.1f};
inline constexpr UiColour colourCropX1{0.1f, 0.9f, 0.9f};
inline constexpr UiColour colourCropY0{0.9f, 0.1f, 0.9f};
inline constexpr UiColour colourCropY1{1, 0.5f, 0.2f};

inline constexpr UiColour colourSunYellow{1, 1, 0.2f};
inline constexpr UiColour colourSunGold{0.85f, 0.85f, 0};
inline constexpr UiColour colourSunGrey{0.45f, 0.45f, 0.45f};

inline constexpr UiColour colourMoveRed{0.7f, 0, 0};
inline constexpr UiColour colourRotateGreen{0, 0.6f, 0};
inline constexpr UiColour colourScaleBlue{0, 0, 0.9f};

}  // namespace qv
