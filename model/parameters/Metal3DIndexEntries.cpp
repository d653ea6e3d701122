#include "model/parameters/Metal3DIndexEntries.h"

#include <array>

#include "model/parameters/IndexRows.h"

namespace quillora {
namespace {

using R = Metal3DIndexEntries::Renderer;
using N = Metal3DIndexEntries::Node;
using L = Metal3DIndexEntries::Light;
using T = Metal3DIndexEntries::DrawTrail;

constexpr IndexRow<R> rendererRows[] = {
    IndexRow<R>::number(" \u2192 Zoom", &R::zoom),   IndexRow<R>::number(" \u2192 X", &R::xPos),
    IndexRow<R>::number(" \u2192 Y", &R::yPos),      IndexRow<R>::number(" \u2192 Rot X", &R::rotX),
    IndexRow<R>::number(" \u2192 Rot Y", &R::rotY),  IndexRow<R>::number(" \u2192 Rot Z", &R::rotZ),
    IndexRow<R>::number(" \u2192 Light", &R::light),
};

constexpr IndexRow<N> nodeRows[] = {
    IndexRow<N>::number(" \u2192 X", &N::x),
    IndexRow<N>::number(" \u2192 Y", &N::y),
    IndexRow<N>::number(" \u2192 Z", &N::z),
    IndexRow<N>::number(" \u2192 Origin X", &N::originX),
    IndexRow<N>::number(" \u2192 Origin Y", &N::originY),
    IndexRow<N>::number(" \u2192 Origin Z", &N::originZ),
    IndexRow<N>::number(" \u2192 Rot X", &N::rotX),
    IndexRow<N>::number(" \u2192 Rot Y", &N::rotY),
    IndexRow<N>::number(" \u2192 Rot Z", &N::rotZ),
    IndexRow<N>::number(" \u2192 Scale X", &N::scaleX),
    IndexRow<N>::number(" \u2192 Scale Y", &N::scaleY),
    IndexRow<N>::number(" \u2192 Scale Z", &N::scaleZ),
};

constexpr IndexRow<L> lightRows[] = {
    IndexRow<L>::number(" \u2192 Intensity", &L::intensity),
    IndexRow<L>::number(" \u2192 X", &L::xPos),
    IndexRow<L>::number(" \u2192 Y", &L::yPos),
    IndexRow<L>::number(" \u2192 Z", &L::zPos),
    IndexRow<L>::number(" \u2192 Size", &L::size),
    IndexRow<L>::number(" \u2192 Force Strength", &L::forceStrength),
    IndexRow<L>::number(" \u2192 Force Direction", &L::forceDirection),
    IndexRow<L>::number(" \u2192 Force Radius", &L::forceRadius),
};

constexpr ColorRow<L> lightColors[] = {{" \u2192 Color", &L::color}};

constexpr IndexRow<T> trailRows[] = {
    IndexRow<T>::number(" \u2192 X", &T::drawX),
    IndexRow<T>::number(" \u2192 Y", &T::drawY),
    IndexRow<T>::number(" \u2192 Z", &T::drawZ),
    IndexRow<T>::number(" \u2192 Size", &T::drawSize),
    IndexRow<T>::number(" \u2192 Taper Tail", &T::taperTail),
    IndexRow<T>::number(" \u2192 Opacity", &T::opacity),
    IndexRow<T>::number(" \u2192 Roughness", &T::roughness),
    IndexRow<T>::number(" \u2192 Metallic", &T::metallic),
    IndexRow<T>::number(" \u2192 Emission", &T::emission),
};

constexpr ColorRow<T> trailColors[] = {{" \u2192 Color", &T::materialColor}};

// Indexed by the item's case.
constexpr std::array<std::string_view, 4> itemLabels = {"Points", "Splats", "Trail", "Light Source"};

}  // namespace

std::vector<ParameterIndexEntry> Metal3DIndexEntries::rendererEntries(const Renderer& renderer,
                                                                      const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<R>(list, renderer, rendererRows, prefix);
    std::array<size_t, 4> counts{};
    for (const Node& node : renderer.renderItems) {
        size_t kind = node.renderItem.index();
        size_t count = ++counts[kind];
        std::string label(itemLabels[kind]);
        if (count >= 2) label += " " + std::to_string(count);
        appendEntries(list, nodeEntries(node, prefix + " \u2192 " + label));
    }
    return list;
}

std::vector<ParameterIndexEntry> Metal3DIndexEntries::nodeEntries(const Node& node, const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<N>(list, node, nodeRows, prefix);
    std::visit(
        [&](const auto& item) {
            using Item = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<Item, PointCloudIndexEntries::Particles>)
                appendEntries(list, PointCloudIndexEntries::particlesEntries(item, prefix));
            else if constexpr (std::is_same_v<Item, PointCloudIndexEntries::Splats>)
                appendEntries(list, PointCloudIndexEntries::splatsEntries(item, prefix));
            else if constexpr (std::is_same_v<Item, DrawTrail>)
                appendEntries(list, drawTrailEntries(item, prefix));
            else
                appendEntries(list, lightEntries(item, prefix));
        },
        node.renderItem);
    return list;
}

std::vector<ParameterIndexEntry> Metal3DIndexEntries::lightEntries(const Light& light, const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<L>(list, light, lightRows, prefix);
    appendColorRows<L>(list, light, lightColors, prefix);
    return list;
}

std::vector<ParameterIndexEntry> Metal3DIndexEntries::drawTrailEntries(const DrawTrail& trail,
                                                                       const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<T>(list, trail, trailRows, prefix);
    appendColorRows<T>(list, trail, trailColors, prefix);
    return list;
}

IndexLayout<Metal3DIndexEntries::Renderer> Metal3DIndexEntries::rendererLayout() { return {rendererRows, {}}; }

IndexLayout<Metal3DIndexEntries::Node> Metal3DIndexEntries::nodeLayout() { return {nodeRows, {}}; }

IndexLayout<Metal3DIndexEntries::Light> Metal3DIndexEntries::lightLayout() { return {lightRows, lightColors}; }

IndexLayout<Metal3DIndexEntries::DrawTrail> Metal3DIndexEntries::drawTrailLayout() { return {trailRows, trailColors}; }

}  // namespace quillora
