#include "model/parameters/ParameterSourceData.h"

#include <charconv>
#include <mutex>

#include "model/chain/Chain.h"
#include "model/modulation/GlobalSequencer.h"
#include "model/modulation/ForceGenerator.h"
#include "model/modulation/GlobalLFO.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/GlobalValue.h"
#include "model/modulation/KeyboardStateManager.h"
#include "model/modulation/ModMacro.h"
#include "model/modulation/MouseStateManager.h"
#include "model/modulation/ManualModSources.h"
#include "model/modulation/Sequencer.h"
#include "model/modulation/TrackMacro.h"
#include "model/parameters/MappingModulatorReaders.h"
#include "model/project/Project.h"
#include "model/sources/ArtNetValueTable.h"
#include "model/sources/AudioAnalysisTable.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/sources/OSCValueTable.h"
#include "model/sources/SoundSignalTable.h"
#include "model/sources/TimelineAutomation.h"
#include "model/sources/VisionValueTable.h"
#include "model/sources/ZIDValueTable.h"
#include "model/track/ISFFeedback.h"
#include "model/track/Track.h"
#include "model/values/ChainMacro.h"
#include "model/values/FloatValue.h"
#include "platform/clock/HostClock.h"
#include "platform/coding/Codable.h"

namespace quillora {
namespace {

// global1…global8 (and any other "global" + suffix that is not one of the named global kinds)
// become global macros numbered from 0.
bool isLegacyGlobal(std::string_view raw) {
    return raw.starts_with("global") && raw.size() > 6 && raw != "globalSequencer" && raw != "globalLFO" &&
           raw != "globalValue";
}

int64_t legacyGlobalChannel(std::string_view raw) {
    std::string_view suffix = raw.substr(6);
    if (!suffix.empty() && suffix.front() == '+') suffix.remove_prefix(1);
    int64_t number = 0;
    auto [end, error] = std::from_chars(suffix.data(), suffix.data() + suffix.size(), number);
    if (suffix.empty() || error != std::errc() || end != suffix.data() + suffix.size()) return 0;
    int64_t channel = 0;
    if (__builtin_sub_overflow(number, 1, &channel)) return number;
    return channel;
}

// Stored channel arithmetic saturates instead of leaving the 64-bit range.
int64_t shiftedChannel(int64_t channel, int64_t shift) {
    int64_t result = 0;
    if (__builtin_add_overflow(channel, shift, &result)) return channel;
    return result;
}

// An address on the stack: the listener extension's channel levels are read every frame.
struct ChannelAddress {
    char text[64];
    size_t length;
    explicit ChannelAddress(int64_t channel) {
        std::string_view prefix = OSCValueTable::dovuValuePrefix;
        prefix.copy(text, prefix.size());
        auto result = std::to_chars(text + prefix.size(), text + sizeof text, channel);
        length = static_cast<size_t>(result.ptr - text);
    }
    std::string_view view() const { return {text, length}; }
};

// The rendered value of entry `channel` of a render-side list; the fallback out of range.
template <class Source>
float renderedAt(const std::vector<std::shared_ptr<Source>>& list, int64_t channel, float fallback) {
    if (static_cast<uint64_t>(channel) >= list.size()) return fallback;
    const auto& entry = list[static_cast<size_t>(channel)];
    return entry ? entry->renderedValue() : fallback;
}

// Macros can be mapped to macros. A ring of them (a damaged file) would recurse without end,
// so a frame stops reading macros this deep and takes the fallback instead.
constexpr int maximumMacroDepth = 16;
thread_local int macroDepth = 0;

// A chain or track macro, first updated for this frame with no chain; its own per-frame cache
// spares the work when several mappings read it.
float renderedMacro(FloatValue& macro, Track* track, Project* project, float fallback) {
    if (macroDepth >= maximumMacroDepth) return fallback;
    ++macroDepth;
    macro.updateForFrame(track, project, nullptr);
    --macroDepth;
    return macro.renderedValue();
}

}  // namespace

ParameterSourceData::ParameterSourceData(ParameterSource kind, int64_t channel, std::optional<std::string> address,
                                         std::optional<UUID> laneId, std::optional<ArtNetColorBinding> binding)
    : source(kind), channel(channel), oscAddress(std::move(address)), timelineLaneId(laneId), artnetColor(binding) {
    std::string_view raw = rawValue(kind);
    if (isLegacyGlobal(raw)) {
        source = ParameterSource::global;
        this->channel = legacyGlobalChannel(raw);
    }
    applyDefaultNames();
}

ParameterSourceData ParameterSourceData::dovuChannel(int64_t channel) {
    return ParameterSourceData(ParameterSource::osc, 0, extensionChannelAddress(channel));
}

std::string ParameterSourceData::extensionChannelAddress(int64_t channel) {
    return std::string(OSCValueTable::dovuValuePrefix) + std::to_string(channel);
}

bool ParameterSourceData::isDovuChannel() const {
    return source == ParameterSource::osc && oscAddress && oscAddress->starts_with(OSCValueTable::dovuValuePrefix);
}

bool ParameterSourceData::isControlInput() const {
    if (isDovuChannel()) return false;
    return isControlInputKind(source);
}

void ParameterSourceData::applyDefaultNames() {
    if (hasNumberedChannels(source)) {
        channelName = "Channel " + std::to_string(channel);
        name = menuTitle(source) + " " + std::to_string(channel);
    } else {
        name = menuTitle(source);
        channelName.clear();
    }
}

float ParameterSourceData::resolveFloatValue(Track* track, Project* project, Chain* chain, const UUID& valueId,
                                             float time, float fallback, MappingModulatorReaders& readers) const {
    switch (source) {
        case ParameterSource::audioUnit: return fallback;
        case ParameterSource::time: return time;
        case ParameterSource::fader: return track ? track->fader()->renderedValue() : 1.0f;
        case ParameterSource::lfo:
        case ParameterSource::laser: return readers.lfoValue();
        case ParameterSource::sequencer: return readers.sequencerValue();
        case ParameterSource::loop: return readers.loopRecorderValue();
        case ParameterSource::quilloraListener:
            return OSCValueTable::shared().valueForAddress(ChannelAddress(channel).view()).value_or(0.0f);
        case ParameterSource::osc:
            if (!oscAddress) return 0;
            return OSCValueTable::shared().valueForAddress(*oscAddress).value_or(0.0f);
        case ParameterSource::artnet:
            if (artnetColor)
                return ArtNetValueTable::shared().colorComponentValue(channel, artnetColor->model,
                                                                      artnetColor->component);
            return ArtNetValueTable::shared().channelValue(channel).value_or(0.0f);
        case ParameterSource::zid: return zidValue(channel);
        case ParameterSource::globalSequencer: return globalSequencerSourceValue(channel, project, fallback);
        case ParameterSource::midi: return midiSourceValue(valueId, project, fallback);
        case ParameterSource::timeline:
            if (!project || !timelineLaneId || !project->timeline()) return 0;
            return project->timeline()->laneMappingValue(*timelineLaneId, project->time().tempo);
        case ParameterSource::transport:
            if (!project || !project->timeline()) return 0;
            return project->timeline()->isTransportPulseFrame(channel == 1) ? 1.0f : 0.0f;
        case ParameterSource::vision: {
            VisionValueTable& vision = VisionValueTable::shared();
            return VisionValueTable::channelValue(channel, vision.mappingSnapshot(HostClock::mediaTime()),
                                                  vision.renderInvertX.load(std::memory_order_relaxed));
        }
        case ParameterSource::sound:
            if (!project || !project->soundSignals) return 0;
            return project->soundSignals->mappingValue(channel);

        case ParameterSource::chainMacro: {
            if (!chain || !project) return fallback;
            const auto& macros = chain->cachedMacros();
            if (static_cast<uint64_t>(channel) >= macros.size() || !macros[static_cast<size_t>(channel)])
                return fallback;
            // The render-side copy: the main thread may replace the macro's value mid-frame.
            const std::shared_ptr<FloatValue>& macro = macros[static_cast<size_t>(channel)]->renderValue();
            return macro ? renderedMacro(*macro, track, project, fallback) : fallback;
        }
        case ParameterSource::global:
            if (!project) return fallback;
            return renderedAt(project->modSources().cachedGlobals, channel, fallback);
        case ParameterSource::force:
            if (!project) return fallback;
            return renderedAt(project->modSources().cachedForceGenerators, channel, fallback);
        case ParameterSource::globalLFO:
            if (!project) return fallback;
            return renderedAt(project->modSources().cachedGlobalLFOs, channel, fallback);
        case ParameterSource::globalValue:
            if (!project) return fallback;
            return renderedAt(project->modSources().cachedGlobalValues, channel, fallback);
        // The first global macro; 0 when the project has none.
        case ParameterSource::color:
            if (!project) return 0;
            return renderedAt(project->modSources().cachedGlobals, 0, 0.0f);

        case ParameterSource::trackMacro: {
            if (!track || !project) return fallback;
            const auto& macros = track->cachedMacros();
            if (static_cast<uint64_t>(channel) >= macros.size() || !macros[static_cast<size_t>(channel)])
                return fallback;
            const std::shared_ptr<FloatValue>& macro = macros[static_cast<size_t>(channel)]->value();
            return macro ? renderedMacro(*macro, track, project, fallback) : fallback;
        }
        case ParameterSource::feedback: {
            if (!track) return fallback;
            const std::shared_ptr<ISFFeedback>& stage = track->cachedFeedback();
            if (!stage || !stage->dryWet()) return fallback;
            return stage->dryWet()->renderedValue();
        }

        case ParameterSource::audioLow:
        case ParameterSource::audioHigh:
        case ParameterSource::audioRange3:
        case ParameterSource::audio:
        case ParameterSource::melBand:
        case ParameterSource::mfcc:
        case ParameterSource::chroma:
        case ParameterSource::tonal:
        case ParameterSource::onset:
        case ParameterSource::onsetStrength:
        case ParameterSource::bpm:
        case ParameterSource::beat:
        case ParameterSource::beatPhase:
        case ParameterSource::beatConfidence:
        case ParameterSource::rhythm:
        case ParameterSource::energy:
        case ParameterSource::rhythmDominant: return audioValue(project);

        case ParameterSource::keyboard: return keyboardSourceValue(valueId);
        case ParameterSource::mouse: return MouseStateManager::shared().value(channel);

        case ParameterSource::mod1:
        case ParameterSource::mod2:
        case ParameterSource::mod3:
        case ParameterSource::global1:
        case ParameterSource::global2:
        case ParameterSource::global3:
        case ParameterSource::global4:
        case ParameterSource::global5:
        case ParameterSource::global6:
        case ParameterSource::global7:
        case ParameterSource::global8: return fallback;
    }
    return fallback;
}

float ParameterSourceData::audioValue(Project* project) const {
    if (!project) return 0;
    std::shared_ptr<AudioAnalysisTable> audio = project->audioAnalysis.lock();
    if (!audio) return 0;
    switch (source) {
        case ParameterSource::audioLow: return audio->detectorLevel(0);
        case ParameterSource::audioHigh: return audio->detectorLevel(1);
        case ParameterSource::audioRange3: return audio->detectorLevel(2);
        case ParameterSource::audio: return audio->detectorLevel(channel);
        case ParameterSource::melBand: return audio->melBandValue(channel);
        case ParameterSource::mfcc: return audio->mfccValue(channel);
        case ParameterSource::chroma: return audio->chromaValue(channel);
        case ParameterSource::tonal: return audio->keyValue(channel);
        case ParameterSource::rhythm: return audio->drumEnvelope(channel);
        default: break;
    }
    RhythmRenderValues rhythm = audio->rhythm();
    switch (source) {
        case ParameterSource::onset: return rhythm.onset;
        case ParameterSource::onsetStrength: return rhythm.onsetStrength;
        case ParameterSource::bpm: return rhythm.bpm;
        case ParameterSource::beat: return rhythm.beat;
        case ParameterSource::beatPhase: return rhythm.beatPhase;
        case ParameterSource::beatConfidence: return rhythm.beatConfidence;
        case ParameterSource::energy: return rhythm.energy;
        case ParameterSource::rhythmDominant: {
            int64_t drum = channel >= 0 && channel <= 2 ? channel : 0;
            return rhythm.dominantDrum == drum ? 1.0f : 0.0f;
        }
        default: return 0;
    }
}

float ParameterSourceData::zidValue(int64_t channel) {
    int64_t c = channel < 0 ? 0 : channel;
    ZIDValueTable& zid = ZIDValueTable::shared();
    if (c >= 64 && c <= 79) {
        if (c == 64) return zid.mixerValue(false);
        if (c == 65) return zid.mixerValue(true);
        return 0;
    }
    auto field = zidDeckFieldFromRawValue(c % 16);
    if (!field) return 0;
    int64_t deck = c / 16;
    auto state = zid.deckState(deck);
    if (!state) return 0;
    return zid.deckFieldValue(*field, *state, deck);
}

float ParameterSourceData::keyboardSourceValue(const UUID& valueId) {
    return KeyboardStateManager::shared().value(valueId);
}

float ParameterSourceData::resolveBoolValue(Track* track, Project* project, Chain* chain, const UUID& valueId,
                                            float time, float fallback, MappingModulatorReaders& readers) const {
    return resolveFloatValue(track, project, chain, valueId, time, fallback, readers);
}

float ParameterSourceData::resolveSelectValue(Track* track, Project* project, Chain* chain, const UUID& valueId,
                                              float time, float fallback, MappingModulatorReaders& readers) const {
    // A choice has no loop reader: its loop kind reads 0.
    if (source == ParameterSource::loop) return 0;
    return resolveFloatValue(track, project, chain, valueId, time, fallback, readers);
}

float ParameterSourceData::midiSourceValue(const UUID& valueId, Project* project, float fallback) {
    if (!project) return fallback;
    MIDIParameterMappings& midi = project->midiManager();
    {
        std::lock_guard lock(midi.overrideLock);
        if (midi.midiManualOverrides.contains(valueId)) return fallback;
    }
    if (auto value = midi.noteValue(valueId)) return *value;
    if (auto value = midi.programChangeValue(valueId)) return *value;
    if (auto value = midi.pitchBendValue(valueId)) return *value;
    if (auto value = midi.controllerValue(valueId)) return *value;
    return fallback;
}

float ParameterSourceData::globalSequencerSourceValue(int64_t channel, Project* project, float fallback) {
    if (!project || static_cast<uint64_t>(channel) > 7) return fallback;
    const auto& sequencers = project->modSources().cachedGlobalSequencers;
    if (static_cast<uint64_t>(channel) >= sequencers.size()) return fallback;
    GlobalSequencer* global = sequencers[static_cast<size_t>(channel)].get();
    if (!global || !global->sequencer) return fallback;
    Sequencer& sequencer = *global->sequencer;
    float t = project->time().value(sequencer.timeWrapper().source);
    sequencer.updateInputs(project);
    // Records the sequencer's last output and both rendered values of the global sequencer.
    return global->update(t, project->renderFrame);
}

ParameterSourceData ParameterSourceData::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    ParameterSourceData mapping;
    if (auto id = container.decodeIfPresent<UUID>("id")) mapping.id = *id;
    std::string raw = container.decode<std::string>("source");
    auto storedChannel = [&] { return container.decodeIfPresent<int64_t>("channel").value_or(0); };
    if (isLegacyGlobal(raw)) {
        mapping.source = ParameterSource::global;
        mapping.channel = legacyGlobalChannel(raw);
    } else if (raw == "laserLFO") {
        mapping.source = ParameterSource::laser;
        mapping.channel = 0;
    } else if (raw == "visionFace") {
        mapping.source = ParameterSource::vision;
        mapping.channel = storedChannel();
    } else if (raw == "visionHand") {
        mapping.source = ParameterSource::vision;
        mapping.channel = shiftedChannel(storedChannel(), 7);
    } else if (raw == "visionBody") {
        mapping.source = ParameterSource::vision;
        mapping.channel = shiftedChannel(storedChannel(), 13);
    } else if (raw == "quilloraListener") {
        mapping.source = ParameterSource::osc;
        mapping.channel = storedChannel();
    } else if (raw == "color") {
        mapping.source = ParameterSource::global;
        mapping.channel = 0;
    } else {
        mapping.source = parameterSourceFromRawValue(raw).value_or(ParameterSource::fader);
        mapping.channel = storedChannel();
    }
    mapping.oscAddress = container.decodeIfPresent<std::string>("oscAddress");
    mapping.name = container.decodeIfPresent<std::string>("name").value_or("");
    mapping.channelName = container.decodeIfPresent<std::string>("channelName").value_or("");
    mapping.mappingEnabled = container.decodeIfPresent<bool>("mappingEnabled").value_or(true);
    mapping.attenuatorSource = container.decodeIfPresent<ParameterSource>("attenuatorSource");
    mapping.attenuatorChannel = container.decodeIfPresent<int64_t>("attenuatorChannel").value_or(0);
    mapping.attenuatorEnabled = container.decodeIfPresent<bool>("attenuatorEnabled").value_or(false);
    mapping.timelineLaneId = container.decodeIfPresent<UUID>("timelineLaneId");
    mapping.artnetColor = container.decodeIfPresent<ArtNetColorBinding>("artnetColor");
    mapping.displayValue =
        container.decodeIfPresent<bool>("displayValue").value_or(mapping.source == ParameterSource::midi);
    if (mapping.source == ParameterSource::osc && !mapping.oscAddress)
        mapping.oscAddress = extensionChannelAddress(mapping.channel);
    if (mapping.name.empty() || mapping.channelName.empty()) mapping.applyDefaultNames();
    return mapping;
}

void ParameterSourceData::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("source", rawValue(source));
    container.encode("channel", channel);
    container.encodeIfPresent("oscAddress", oscAddress);
    container.encodeIfPresent("timelineLaneId", timelineLaneId);
    container.encodeIfPresent("artnetColor", artnetColor);
    container.encode("name", name);
    container.encode("channelName", channelName);
    container.encode("displayValue", displayValue);
    container.encode("mappingEnabled", mappingEnabled);
    if (attenuatorSource) container.encode("attenuatorSource", rawValue(*attenuatorSource));
    container.encode("attenuatorChannel", attenuatorChannel);
    container.encode("attenuatorEnabled", attenuatorEnabled);
}

}  // namespace quillora
