#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/parameters/Legacy3DEnvironmentIndexEntries.h"
#include "model/parameters/LaserOscillatorIndexEntries.h"
#include "model/parameters/Metal3DIndexEntries.h"
#include "model/parameters/ParameterIndexEntry.h"
#include "model/parameters/SDFIndexEntries.h"
#include "model/parameters/Scene3DCameraIndexEntries.h"

namespace quillora {

class Chain;
class ParameterIndexable;

// The index entries of a chain: its trigger, macros and snapshot triggers, its three lists of
// effect slots, and the objects it holds beyond them (the older 3-D environment, the camera,
// point fields and operators, the laser oscillator, the geometry generator, the 3-D objects).
class ChainIndexEntries {
public:
    // Nested chains and slots deeper than this are not listed: the model never nests a chain
    // in itself, and a damaged file must not take the walk down with it.
    static constexpr int maximumDepth = 32;

    struct Scene3DObject {
        std::string name;
        std::shared_ptr<FloatValue> opacity;
        std::optional<SDFIndexEntries::Renderer> sdfRenderer;
        std::optional<Metal3DIndexEntries::Renderer> pointCloudRenderer;
        std::shared_ptr<const ParameterIndexable> renderOutputs;
        // A point-cloud or Gaussian-splat object with an operator stack.
        bool supportsPointOperators = false;
        std::shared_ptr<const ParameterIndexable> pointOperators;
    };
    // The chain's objects beyond its slots, as their models list them.
    struct Objects {
        std::optional<Legacy3DEnvironmentIndexEntries::Environment> track3DEnvironment;
        std::optional<Scene3DCameraIndexEntries::Camera> scene3DCamera;
        std::shared_ptr<const ParameterIndexable> pointFields;
        std::shared_ptr<const ParameterIndexable> pendingPointOperators;
        std::optional<LaserOscillatorIndexEntries::Generator> laserOscillator;
        std::shared_ptr<const ParameterIndexable> geometryGenerator;
        std::vector<Scene3DObject> scene3DObjects;
    };

    static std::vector<ParameterIndexEntry> entries(const Chain& chain, const std::string& prefix);
    static std::vector<ParameterIndexEntry> entries(const Chain& chain, const Objects& objects,
                                                    const std::string& prefix);
    // The same entries appended to a list being built: a walk fills one list, level by level.
    static void appendTo(std::vector<ParameterIndexEntry>& list, const Chain& chain, const std::string& prefix);
    static void appendTo(std::vector<ParameterIndexEntry>& list, const Chain& chain, const Objects& objects,
                         const std::string& prefix);
    // The objects a chain holds as models; those it keeps as stored forms list nothing yet.
    static Objects objectsOf(const Chain& chain);
    static std::vector<ParameterIndexEntry> objectEntries(const Objects& objects, const std::string& prefix);
};

}  // namespace quillora
