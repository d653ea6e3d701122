#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexEntry.h"

namespace quillora {

// The index entries of a chain's 3-D camera: free-fly and orbit values together, whatever mode
// the camera is in. The fields name what the index reads of the camera (scene3d/).
class Scene3DCameraIndexEntries {
public:
    struct Camera {
        std::shared_ptr<FloatValue> posX, posY, posZ, rotX, rotY, orbitTargetX, orbitTargetY, orbitTargetZ,
            orbitDistance, orbitAzimuth, orbitElevation, fov;
    };

    static std::vector<ParameterIndexEntry> entries(const Camera& camera, const std::string& prefix);

    // The labelled members of the fixed lists, in list order.
    static IndexLayout<Camera> cameraLayout();
};

}  // namespace quillora
