#include "model/modulation/ModMappingDefaults.h"

#include "model/parameters/ParameterSourceData.h"
#include "platform/defaults/UserDefaults.h"

namespace quillora {

ParameterSourceData ModMappingDefaults::defaultLFOSource() { return defaultLFOSource(UserDefaults::standard()); }

ParameterSourceData ModMappingDefaults::defaultLFOSource(UserDefaults& defaults) {
    if (defaults.boolForKey(lfoIsGlobalKey))
        return ParameterSourceData(ParameterSource::globalLFO, defaults.integerForKey(lastGlobalLFOChannelKey));
    return ParameterSourceData(ParameterSource::lfo, 0);
}

ParameterSourceData ModMappingDefaults::defaultSequencerSource() {
    return defaultSequencerSource(UserDefaults::standard());
}

ParameterSourceData ModMappingDefaults::defaultSequencerSource(UserDefaults& defaults) {
    if (defaults.boolForKey(sequencerIsGlobalKey))
        return ParameterSourceData(ParameterSource::globalSequencer,
                                   defaults.integerForKey(lastGlobalSequencerChannelKey));
    return ParameterSourceData(ParameterSource::sequencer, 0);
}

ParameterSourceData ModMappingDefaults::defaultGlobalSource() { return defaultGlobalSource(UserDefaults::standard()); }

ParameterSourceData ModMappingDefaults::defaultGlobalSource(UserDefaults& defaults) {
    if (defaults.boolForKey(globalIsValueKey))
        return ParameterSourceData(ParameterSource::globalValue, defaults.integerForKey(lastGlobalValueChannelKey));
    return ParameterSourceData(ParameterSource::global, defaults.integerForKey(lastGlobalMacroChannelKey));
}

void ModMappingDefaults::rememberChoice(const ParameterSourceData& source) {
    rememberChoice(source, UserDefaults::standard());
}

void ModMappingDefaults::rememberChoice(const ParameterSourceData& source, UserDefaults& defaults) {
    switch (source.source) {
        case ParameterSource::lfo: defaults.setBool(lfoIsGlobalKey, false); break;
        case ParameterSource::sequencer: defaults.setBool(sequencerIsGlobalKey, false); break;
        case ParameterSource::globalLFO:
            defaults.setBool(lfoIsGlobalKey, true);
            defaults.setInteger(lastGlobalLFOChannelKey, source.channel);
            break;
        case ParameterSource::globalSequencer:
            defaults.setBool(sequencerIsGlobalKey, true);
            defaults.setInteger(lastGlobalSequencerChannelKey, source.channel);
            break;
        case ParameterSource::globalValue:
            defaults.setBool(globalIsValueKey, true);
            defaults.setInteger(lastGlobalValueChannelKey, source.channel);
            break;
        case ParameterSource::global:
            defaults.setBool(globalIsValueKey, false);
            defaults.setInteger(lastGlobalMacroChannelKey, source.channel);
            break;
        default: break;
    }
}

}  // namespace quillora
