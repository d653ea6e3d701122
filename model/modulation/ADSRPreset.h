#pragma once

#include <string>

#include "platform/uuid/UUID.h"

namespace quillora {

// The four stage settings of an envelope, normalised, with a name and an icon.
struct ADSRPreset {
    UUID id = UUID::random();
    std::string name;
    std::string icon;
    float attackNorm = 0;
    float decayNorm = 0;
    float sustainNorm = 0;
    float releaseNorm = 0;
};

}  // namespace quillora
