#pragma once

namespace quillora {

struct ParameterSourceData;
class UserDefaults;

// Which form (the parameter's own modulator or a project channel) and which channel the user
// chose last for LFO, sequencer and global mappings, remembered across launches. Main thread.
struct ModMappingDefaults {
    static constexpr const char* lfoIsGlobalKey = "modMapping.lfoIsGlobal";
    static constexpr const char* sequencerIsGlobalKey = "modMapping.sequencerIsGlobal";
    static constexpr const char* globalIsValueKey = "modMapping.globalIsValue";
    static constexpr const char* lastGlobalLFOChannelKey = "modMapping.lastGlobalLFOChannel";
    static constexpr const char* lastGlobalSequencerChannelKey = "modMapping.lastGlobalSequencerChannel";
    static constexpr const char* lastGlobalValueChannelKey = "modMapping.lastGlobalValueChannel";
    static constexpr const char* lastGlobalMacroChannelKey = "modMapping.lastGlobalMacroChannel";

    static ParameterSourceData defaultLFOSource();
    static ParameterSourceData defaultLFOSource(UserDefaults& defaults);
    static ParameterSourceData defaultSequencerSource();
    static ParameterSourceData defaultSequencerSource(UserDefaults& defaults);
    static ParameterSourceData defaultGlobalSource();
    static ParameterSourceData defaultGlobalSource(UserDefaults& defaults);
    // Stores the form and channel of an LFO, sequencer, global value or macro source.
    static void rememberChoice(const ParameterSourceData& source);
    static void rememberChoice(const ParameterSourceData& source, UserDefaults& defaults);
};

}  // namespace quillora
