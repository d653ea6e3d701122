#include "model/chain/ContentKind.h"

#include "model/chain/InterfaceColor.h"

namespace quillora {

const std::array<ContentKind, contentKindCount>& allContentKinds() {
    using enum ContentKind;
    static constexpr std::array<ContentKind, contentKindCount> kinds{
        generator, effect,  gpuEffect, feedback,          displacement,  threeD,        laser,         text,
        video,     image,   gif,       localMedia,        externalInput, chain,         pointOperator, simulation,
        audio,     falloff, world,     parameterSnapshot, worldCamera,   worldLightRig, worldLook,     output,
        recording, midi,    network};
    return kinds;
}

ContentKindColor color(ContentKind kind) {
    using enum ContentKindColor;
    switch (kind) {
        case ContentKind::generator: return blue;
        case ContentKind::effect: return accentOrange;
        case ContentKind::gpuEffect: return purple;
        case ContentKind::feedback: return orange;
        case ContentKind::displacement: return accentGreen;
        case ContentKind::threeD: return accentGreen;
        case ContentKind::laser: return yellow;
        case ContentKind::text: return pink;
        case ContentKind::video: return videoRed;
        case ContentKind::image: return blue;
        case ContentKind::gif: return green;
        case ContentKind::localMedia: return gray;
        case ContentKind::externalInput: return indigo;
        case ContentKind::chain: return indigo;
        case ContentKind::pointOperator: return accentGreen;
        case ContentKind::simulation: return orange;
        case ContentKind::audio: return green;
        case ContentKind::falloff: return purple;
        case ContentKind::world: return accentGreen;
        case ContentKind::parameterSnapshot: return purple;
        case ContentKind::worldCamera: return blue;
        case ContentKind::worldLightRig: return yellow;
        case ContentKind::worldLook: return accentGreen;
        case ContentKind::output: return yellow;
        case ContentKind::recording: return red;
        case ContentKind::midi: return purple;
        case ContentKind::network: return yellow;
    }
    return gray;
}

const InterfaceColor* customColor(ContentKindColor color) {
    switch (color) {
        case ContentKindColor::accentOrange: return &InterfaceColor::accentOrange();
        case ContentKindColor::accentGreen: return &InterfaceColor::accentGreen();
        case ContentKindColor::videoRed: {
            static const InterfaceColor videoRed{0.92, 0.30, 0.33, 1};
            return &videoRed;
        }
        default: return nullptr;
    }
}

}  // namespace quillora
