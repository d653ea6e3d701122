#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/parameters/PointCloudIndexEntries.h"

namespace quillora {

// The index entries of the node-based 3-D renderer, its nodes, and the two render items told
// here (the light and the draw trail); point clouds and splats are PointCloudIndexEntries'.
// The fields name what the index reads of those objects (scene3d/).
class Metal3DIndexEntries {
public:
    struct Light {
        std::shared_ptr<FloatValue> intensity, xPos, yPos, zPos, size, forceStrength, forceDirection, forceRadius;
        std::shared_ptr<ColorValue> color;
    };
    struct DrawTrail {
        std::shared_ptr<FloatValue> drawX, drawY, drawZ, drawSize, taperTail, opacity, roughness, metallic, emission;
        std::shared_ptr<ColorValue> materialColor;
    };
    // What a node draws: a point cloud, splats, a draw trail or a light.
    using Item = std::variant<PointCloudIndexEntries::Particles, PointCloudIndexEntries::Splats, DrawTrail, Light>;
    struct Node {
        std::shared_ptr<FloatValue> x, y, z, originX, originY, originZ, rotX, rotY, rotZ, scaleX, scaleY, scaleZ;
        Item renderItem;
    };
    struct Renderer {
        std::shared_ptr<FloatValue> zoom, xPos, yPos, rotX, rotY, rotZ, light;
        std::vector<Node> renderItems;
    };

    // Seven view values, then each node under its item's label ("Points", "Splats", "Trail",
    // "Light Source"), numbered from the second node of a kind on ("Points 2").
    static std::vector<ParameterIndexEntry> rendererEntries(const Renderer& renderer, const std::string& prefix);
    // Twelve placement values, then the item's entries under the node's own prefix.
    static std::vector<ParameterIndexEntry> nodeEntries(const Node& node, const std::string& prefix);
    static std::vector<ParameterIndexEntry> lightEntries(const Light& light, const std::string& prefix);
    static std::vector<ParameterIndexEntry> drawTrailEntries(const DrawTrail& trail, const std::string& prefix);

    // The labelled members of the fixed lists, in list order.
    static IndexLayout<Renderer> rendererLayout();
    static IndexLayout<Node> nodeLayout();
    static IndexLayout<Light> lightLayout();
    static IndexLayout<DrawTrail> drawTrailLayout();
};

}  // namespace quillora
