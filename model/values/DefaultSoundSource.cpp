#include "model/values/DefaultSoundSource.h"

#include <string>

#include "platform/defaults/UserDefaults.h"

namespace quillora {

ParameterSourceData defaultSoundSource() { return defaultSoundSource(UserDefaults::standard()); }

ParameterSourceData defaultSoundSource(const UserDefaults& defaults) {
    int64_t channel = defaults.integerForKey("soundMapping.lastChannel");
    ParameterSourceData mapping(ParameterSource::sound, channel);
    mapping.name = menuTitle(ParameterSource::sound) + " " + std::to_string(channel);
    mapping.channelName = "Channel " + std::to_string(channel);
    mapping.displayValue = false;
    mapping.mappingEnabled = true;
    mapping.oscAddress.reset();
    mapping.timelineLaneId.reset();
    mapping.artnetColor.reset();
    mapping.attenuatorSource.reset();
    mapping.attenuatorChannel = 0;
    mapping.attenuatorEnabled = false;
    return mapping;
}

}  // namespace quillora
