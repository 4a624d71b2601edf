// What a plug-in gives the shell: one statement of what it is, and its hooks.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/host_api.h"
#include "platform/library.h"
#include "platform/pipl.h"

namespace qv {

namespace category {
inline constexpr std::string_view blurs = "Quorvalen - Blurs";
inline constexpr std::string_view effects = "Quorvalen - Effects";
inline constexpr std::string_view generators = "Quorvalen - Generators";
inline constexpr std::string_view tools = "Quorvalen - Tools";
inline constexpr std::string_view warpers = "Quorvalen - Warpers";
}  // namespace category

inline constexpr OutFlag standardOutFlags = OutFlag::KeepsResourcesOpen | OutFlag::FlattensSequence |
                                            OutFlag::UsesExtentHint | OutFlag::CustomUi | OutFlag::WantsUpdateParamsUi;

/// Every parameter list starts with the input layer and the banner.
inline constexpr int inputParam = 0;
inline constexpr int bannerParam = 1;

/// The host's colour picker knows no alpha, so a slider shows it, and the shell keeps the two in step.
struct ColourAlphaPair {
    int colour = 0;  ///< 0: no pair
    int alphaSlider = 0;
};

/// The entry, the PiPL resource and the About box are all made from this.
struct EffectInfo {
    std::string_view name;
    std::string_view category;
    OutFlag outFlags = standardOutFlags;
    std::string_view description;
    std::array<ColourAlphaPair, 4> colourAlphaPairs{};
};

class Viewer;

/// The custom controls of one effect window. Only the first gets previews; most effects have no second.
struct Viewers {
    std::unique_ptr<Viewer> first, second;
};

class Effect {
public:
    virtual HostError setupParams(const HostCall& call) = 0;
    virtual HostError render(const HostCall& call) = 0;
    virtual Viewers buildViewer() = 0;

    // The rest do by default what nearly every effect needs.
    virtual HostError globalSetup(const HostCall& call);
    virtual HostError userChangedParam(const HostCall& call, const ParamChange& change);
    virtual HostError updateParamsUi(const HostCall& call);
    /// Releases whatever the effect keeps for the life of the library.
    virtual void unload() { unloadEffect(); }

protected:
    ~Effect() = default;

private:
    static void unloadEffect() {}
};

/// The library's one effect; `QV_PLUGIN` defines both.
Effect& theEffect();
const EffectInfo& theEffectInfo();

template <std::size_t Size>
constexpr std::array<char, Size> terminatedCopy(std::string_view text) {
    std::array<char, Size> copy{};
    text.copy(copy.data(), Size - 1);
    return copy;
}

}  // namespace qv

/// Makes the library the plug-in of `EffectClass`, which has a `static constexpr EffectInfo info`. Outside namespaces.
#define QV_PLUGIN(EffectClass)                                                                        \
    namespace qv {                                                                                    \
    constexpr EffectInfo effectInfo = EffectClass::info;                                              \
    constexpr PiplWriter piplWriter({effectInfo.name, effectInfo.category, effectInfo.outFlags});     \
    QV_SECTION(".pipl") constexpr auto pipl = piplWriter.bytes<piplWriter.size()>();                  \
    QV_SECTION(".about")                                                                              \
    constexpr auto about = terminatedCopy<effectInfo.description.size() + 1>(effectInfo.description); \
    const EffectInfo& theEffectInfo() { return effectInfo; }                                          \
    Effect& theEffect() {                                                                             \
        static EffectClass effect;                                                                    \
        return effect;                                                                                \
    }                                                                                                 \
    }
