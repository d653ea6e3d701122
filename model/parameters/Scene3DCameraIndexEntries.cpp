#include "model/parameters/Scene3DCameraIndexEntries.h"

#include "model/parameters/IndexRows.h"

namespace quillora {
namespace {

using C = Scene3DCameraIndexEntries::Camera;

constexpr IndexRow<C> rows[] = {
    IndexRow<C>::number(" \u2192 Pos X", &C::posX),
    IndexRow<C>::number(" \u2192 Pos Y", &C::posY),
    IndexRow<C>::number(" \u2192 Pos Z", &C::posZ),
    IndexRow<C>::number(" \u2192 Rot X", &C::rotX),
    IndexRow<C>::number(" \u2192 Rot Y", &C::rotY),
    IndexRow<C>::number(" \u2192 Target X", &C::orbitTargetX),
    IndexRow<C>::number(" \u2192 Target Y", &C::orbitTargetY),
    IndexRow<C>::number(" \u2192 Target Z", &C::orbitTargetZ),
    IndexRow<C>::number(" \u2192 Distance", &C::orbitDistance),
    IndexRow<C>::number(" \u2192 Azimuth", &C::orbitAzimuth),
    IndexRow<C>::number(" \u2192 Elevation", &C::orbitElevation),
    IndexRow<C>::number(" \u2192 FOV", &C::fov),
};

}  // namespace

std::vector<ParameterIndexEntry> Scene3DCameraIndexEntries::entries(const Camera& camera, const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendRows<C>(list, camera, rows, prefix);
    return list;
}

IndexLayout<Scene3DCameraIndexEntries::Camera> Scene3DCameraIndexEntries::cameraLayout() { return {rows, {}}; }

}  // namespace quillora
