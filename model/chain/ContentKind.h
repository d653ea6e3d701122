#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quillora {

struct InterfaceColor;

// The kinds of content the interface shows side by side, each with one colour so that every
// view tints the same kind the same way.
enum class ContentKind : uint8_t {
    generator,
    effect,
    gpuEffect,
    feedback,
    displacement,
    threeD,
    laser,
    text,
    video,
    image,
    gif,
    localMedia,
    externalInput,
    chain,
    pointOperator,
    simulation,
    audio,
    falloff,
    world,
    parameterSnapshot,
    worldCamera,
    worldLightRig,
    worldLook,
    output,
    recording,
    midi,
    network,
};

inline constexpr size_t contentKindCount = 27;

// Every case in declaration order.
const std::array<ContentKind, contentKindCount>& allContentKinds();

// The colour of a kind: one of the platform's named colours, whose components the views'
// toolkit gives, or a custom colour of the application.
enum class ContentKindColor : uint8_t {
    blue,
    purple,
    orange,
    yellow,
    pink,
    green,
    gray,
    indigo,
    red,
    accentOrange,  // the red-orange of effects
    accentGreen,   // the green of 3-D, displacement, point operators and the world
    videoRed,      // a softer red than the named one, which marks recording
};

ContentKindColor color(ContentKind kind);
// The components of a custom colour (one object, the same for every caller); null for a named
// colour.
const InterfaceColor* customColor(ContentKindColor color);

}  // namespace quillora
