#include "model/modulation/AudioSourceMode.h"

#include "model/parameters/ParameterSourceData.h"
#include "platform/defaults/UserDefaults.h"

namespace quillora {

std::string_view rawValue(AudioSourceMode mode) {
    switch (mode) {
        case AudioSourceMode::rhythm: return "rhythm";
        case AudioSourceMode::bands: return "bands";
        case AudioSourceMode::energy: return "energy";
    }
    return "rhythm";
}

std::optional<AudioSourceMode> audioSourceModeFromRawValue(std::string_view text) {
    for (AudioSourceMode mode : allAudioSourceModes)
        if (rawValue(mode) == text) return mode;
    return std::nullopt;
}

ParameterSourceData AudioSourceModeMemory::makeSource(AudioSourceMode mode) {
    return makeSource(mode, UserDefaults::standard());
}

ParameterSourceData AudioSourceModeMemory::makeSource(AudioSourceMode mode, UserDefaults& defaults) {
    switch (mode) {
        case AudioSourceMode::rhythm:
            return ParameterSourceData(ParameterSource::rhythm, defaults.integerForKey(lastRhythmChannelKey));
        case AudioSourceMode::bands:
            return ParameterSourceData(ParameterSource::audio, defaults.integerForKey(lastBandChannelKey));
        case AudioSourceMode::energy: return ParameterSourceData(ParameterSource::energy, 0);
    }
    return ParameterSourceData(ParameterSource::rhythm, 0);
}

AudioSourceMode AudioSourceModeMemory::lastUsed() { return lastUsed(UserDefaults::standard()); }

AudioSourceMode AudioSourceModeMemory::lastUsed(UserDefaults& defaults) {
    std::optional<std::string> stored = defaults.stringForKey(lastModeKey);
    if (!stored) return AudioSourceMode::rhythm;
    return audioSourceModeFromRawValue(*stored).value_or(AudioSourceMode::rhythm);
}

void AudioSourceModeMemory::remember(const ParameterSourceData& source) { remember(source, UserDefaults::standard()); }

void AudioSourceModeMemory::remember(const ParameterSourceData& source, UserDefaults& defaults) {
    auto rememberBand = [&](int64_t channel) {
        defaults.setString(lastModeKey, rawValue(AudioSourceMode::bands));
        defaults.setInteger(lastBandChannelKey, channel);
    };
    switch (source.source) {
        case ParameterSource::audioLow: rememberBand(0); break;
        case ParameterSource::audioHigh: rememberBand(1); break;
        case ParameterSource::audioRange3: rememberBand(2); break;
        case ParameterSource::audio: rememberBand(source.channel); break;
        case ParameterSource::rhythm:
        case ParameterSource::rhythmDominant:
            defaults.setString(lastModeKey, rawValue(AudioSourceMode::rhythm));
            defaults.setInteger(lastRhythmChannelKey, source.channel);
            break;
        case ParameterSource::energy: defaults.setString(lastModeKey, rawValue(AudioSourceMode::energy)); break;
        default: break;
    }
}

}  // namespace quillora
