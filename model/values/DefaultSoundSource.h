#pragma once

#include "model/parameters/ParameterSourceData.h"

namespace quillora {

class UserDefaults;

// The mapping the source picker offers for the sound source: on the sound channel the user
// chose last in the sound-signal editor ("soundMapping.lastChannel", 0 when never set), used
// as stored. Reads the standard defaults unless given others.
ParameterSourceData defaultSoundSource();
ParameterSourceData defaultSoundSource(const UserDefaults& defaults);

}  // namespace quillora
