#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora {

struct ParameterSourceData;
class UserDefaults;

// The three families of audio-analysis sources the audio mapping editor offers. The family and
// channel used last are remembered so that the next audio mapping starts there. Main thread.
enum class AudioSourceMode : uint8_t { rhythm, bands, energy };

inline constexpr AudioSourceMode allAudioSourceModes[] = {AudioSourceMode::rhythm, AudioSourceMode::bands,
                                                          AudioSourceMode::energy};

// "rhythm", "bands", "energy".
std::string_view rawValue(AudioSourceMode mode);
std::optional<AudioSourceMode> audioSourceModeFromRawValue(std::string_view rawValue);

struct AudioSourceModeMemory {
    static constexpr const char* lastModeKey = "audioMapping.lastMode";
    static constexpr const char* lastRhythmChannelKey = "audioMapping.lastRhythmChannel";
    static constexpr const char* lastBandChannelKey = "audioMapping.lastBandChannel";

    // A fresh mapping of the family: rhythm and bands on their remembered channel, energy on 0.
    static ParameterSourceData makeSource(AudioSourceMode mode);
    static ParameterSourceData makeSource(AudioSourceMode mode, UserDefaults& defaults);
    // The remembered family; rhythm when nothing (or something unknown) is stored.
    static AudioSourceMode lastUsed();
    static AudioSourceMode lastUsed(UserDefaults& defaults);
    // Records the family and channel of an audio mapping; other kinds change nothing.
    static void remember(const ParameterSourceData& source);
    static void remember(const ParameterSourceData& source, UserDefaults& defaults);
};

}  // namespace quillora
