#include "model/parameters/ParameterSourceData.h"

#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "model/global/RenderMutex.h"
#include "platform/dispatch/SerialQueue.h"
#include "model/parameters/MappingModulatorReaders.h"
#include "model/chain/Chain.h"
#include "model/modulation/GlobalLFO.h"
#include "model/modulation/GlobalSequencer.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/GlobalValue.h"
#include "model/modulation/KeyboardMappingMode.h"
#include "model/modulation/KeyboardStateManager.h"
#include "model/modulation/ManualModSources.h"
#include "model/modulation/ModMacro.h"
#include "model/modulation/Sequencer.h"
#include "model/modulation/SequencerStepValue.h"
#include "model/modulation/TrackMacro.h"
#include "model/values/ChainMacro.h"
#include "model/values/FloatValue.h"
#include "tests/model/support/RenderFrameDriver.h"
#include "model/project/Project.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/sources/ArtNetValueTable.h"
#include "model/sources/AudioAnalysisTable.h"
#include "model/sources/AudioBandDetector.h"
#include "model/sources/OSCValueTable.h"
#include "model/sources/SoundSignalTable.h"
#include "model/sources/TimelineAutomation.h"
#include "model/sources/VisionValueTable.h"
#include "model/sources/ZIDValueTable.h"
#include "model/track/ISFFeedback.h"
#include "model/track/OpaqueStoredForm.h"
#include "model/track/Track.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

ParameterSourceData decoded(const char* json) { return decodeFromBytes<ParameterSourceData>(json); }

TEST(ParameterSourceDataTest, InitializerConvertsLegacyGlobalsAndNamesNumberedKinds) {
    ParameterSourceData global(ParameterSource::global3, 9);
    EXPECT_EQ(global.source, ParameterSource::global);
    EXPECT_EQ(global.channel, 2);
    EXPECT_EQ(global.name, "Global Macro \u2303G 2");
    EXPECT_EQ(global.channelName, "Channel 2");

    ParameterSourceData band(ParameterSource::audio, 0);
    EXPECT_EQ(band.name, "Audio Band 0");
    ParameterSourceData osc(ParameterSource::osc, 0, "/x");
    EXPECT_EQ(osc.name, "OSC \u2303K");
    EXPECT_EQ(osc.channelName, "");
    EXPECT_TRUE(osc.mappingEnabled);
    EXPECT_FALSE(osc.displayValue);
    EXPECT_NE(ParameterSourceData(ParameterSource::lfo, 0), ParameterSourceData(ParameterSource::lfo, 0));
}

TEST(ParameterSourceDataTest, DecodesLegacyKindsAndMissingKeys) {
    struct Case {
        const char* json;
        ParameterSource source;
        int64_t channel;
        const char* address;  // null: none
    };
    const Case cases[] = {
        {R"({"source":"global3"})", ParameterSource::global, 2, nullptr},
        {R"({"source":"globalX","channel":5})", ParameterSource::global, 0, nullptr},
        {R"({"source":"global","channel":5})", ParameterSource::global, 5, nullptr},
        {R"({"source":"globalLFO","channel":3})", ParameterSource::globalLFO, 3, nullptr},
        {R"({"source":"visionHand","channel":2})", ParameterSource::vision, 9, nullptr},
        {R"({"source":"visionBody"})", ParameterSource::vision, 13, nullptr},
        {R"({"source":"laserLFO","channel":4})", ParameterSource::laser, 0, nullptr},
        {R"({"source":"color","channel":4})", ParameterSource::global, 0, nullptr},
        {R"({"source":"quilloraListener","channel":4})", ParameterSource::osc, 4, "/quillora/dovu/value/4"},
        {R"({"source":"osc","oscAddress":"/fader/1"})", ParameterSource::osc, 0, "/fader/1"},
        {R"({"source":"nonsense","channel":1})", ParameterSource::fader, 1, nullptr},
        {R"({"source":"mod2","channel":1})", ParameterSource::mod2, 1, nullptr},
    };
    for (const Case& c : cases) {
        ParameterSourceData mapping = decoded(c.json);
        EXPECT_EQ(mapping.source, c.source) << c.json;
        EXPECT_EQ(mapping.channel, c.channel) << c.json;
        if (c.address)
            EXPECT_EQ(mapping.oscAddress, std::optional<std::string>(c.address)) << c.json;
        else
            EXPECT_FALSE(mapping.oscAddress) << c.json;
        EXPECT_TRUE(mapping.mappingEnabled);
    }
    ParameterSourceData global = decoded(R"({"source":"global3"})");
    EXPECT_EQ(global.name, "Global Macro \u2303G 2");
    EXPECT_EQ(global.channelName, "Channel 2");
    EXPECT_FALSE(global.displayValue);
}

TEST(ParameterSourceDataTest, ListenerAddressesAreNotControlInputs) {
    ParameterSourceData listener = decoded(R"({"source":"quilloraListener","channel":4})");
    EXPECT_TRUE(listener.isDovuChannel());
    EXPECT_FALSE(listener.isControlInput());
    ParameterSourceData osc = decoded(R"({"source":"osc","oscAddress":"/fader/1"})");
    EXPECT_FALSE(osc.isDovuChannel());
    EXPECT_TRUE(osc.isControlInput());
    EXPECT_TRUE(ParameterSourceData::dovuChannel(3).isDovuChannel());
}

TEST(ParameterSourceDataTest, NamesAndDisplaySwitchFollowTheStoredForm) {
    EXPECT_TRUE(decoded(R"({"source":"midi"})").displayValue);
    EXPECT_FALSE(decoded(R"({"source":"midi","displayValue":false})").displayValue);
    // A name is kept only with a channel name.
    EXPECT_EQ(decoded(R"({"source":"lfo","name":"Mine","channelName":""})").name, "LFO \u2303L");
    ParameterSourceData kept = decoded(R"({"source":"audio","channel":2,"name":"Kick","channelName":"Low"})");
    EXPECT_EQ(kept.name, "Kick");
    EXPECT_EQ(kept.channelName, "Low");
}

TEST(ParameterSourceDataTest, MalformedRecordsFail) {
    for (const char* json : {R"({})", R"({"source":3})", R"({"source":"osc","channel":"one"})",
                             R"({"source":"osc","id":"not-a-uuid"})", R"("osc")"})
        EXPECT_THROW(decoded(json), DecodingError) << json;
}

TEST(ParameterSourceDataTest, EncodingLeavesOutAbsentOptionalsAndRoundTrips) {
    ParameterSourceData mapping(ParameterSource::audio, 3);
    nlohmann::json stored = encodeToJSON(mapping);
    for (const char* key : {"oscAddress", "timelineLaneId", "artnetColor", "attenuatorSource"})
        EXPECT_FALSE(stored.contains(key)) << key;
    EXPECT_EQ(decodeFromJSON<ParameterSourceData>(stored), mapping);

    ParameterSourceData full(ParameterSource::artnet, 513, std::nullopt, UUID::random(),
                             ArtNetColorBinding{ArtNetColorModel::hsl, 2});
    full.attenuatorSource = ParameterSource::mod1;
    full.attenuatorChannel = 4;
    full.attenuatorEnabled = true;
    EXPECT_EQ(decodeFromJSON<ParameterSourceData>(encodeToJSON(full)), full);
}

struct NoModulators final : MappingModulatorReaders {
    float lfoValue() override { return 0.25f; }
    float sequencerValue() override { return 0.5f; }
    float loopRecorderValue() override { return 0.75f; }
};

TEST(ParameterSourceDataTest, ResolvesTheKindsThatNeedNoOutsideInput) {
    NoModulators readers;
    auto project = Project::create();
    auto track = Track::create();
    const UUID valueId = UUID::random();
    auto resolve = [&](const ParameterSourceData& mapping, Track* onTrack, Project* inProject) {
        return mapping.resolveFloatValue(onTrack, inProject, nullptr, valueId, 0.3f, 0.9f, readers);
    };
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::fader, 0), nullptr, project.get()), 1.0f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::fader, 0), track.get(), project.get()), 1.0f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::feedback, 0), nullptr, project.get()), 0.9f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::time, 0), nullptr, nullptr), 0.3f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::lfo, 0), nullptr, nullptr), 0.25f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::laser, 2), nullptr, nullptr), 0.25f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::sequencer, 0), nullptr, nullptr), 0.5f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::loop, 0), nullptr, nullptr), 0.75f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::audioUnit, 0), nullptr, nullptr), 0.9f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::mod2, 0), nullptr, nullptr), 0.9f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::audio, -1), nullptr, project.get()), 0.0f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::mouse, 0), nullptr, nullptr), 0.5f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::globalSequencer, 8), nullptr, project.get()), 0.9f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::osc, 0), nullptr, nullptr), 0.0f);
}

TEST(ParameterSourceDataTest, OSCKindsReadTheValueTable) {
    NoModulators readers;
    OSCValueTable& table = OSCValueTable::shared();
    table.removeAllForTesting();
    table.setRawValue("/quillora/dovu/value/3", 0.6f);
    table.setRawValue("/fader/1", 0.2f);
    ParameterSourceData listener(ParameterSource::quilloraListener, 3);
    EXPECT_FLOAT_EQ(listener.resolveFloatValue(nullptr, nullptr, nullptr, UUID(), 0, 0.9f, readers), 0.6f);
    ParameterSourceData osc(ParameterSource::osc, 0, "/fader/1");
    EXPECT_FLOAT_EQ(osc.resolveFloatValue(nullptr, nullptr, nullptr, UUID(), 0, 0.9f, readers), 0.2f);
    ParameterSourceData silent(ParameterSource::osc, 0, "/fader/2");
    EXPECT_FLOAT_EQ(silent.resolveFloatValue(nullptr, nullptr, nullptr, UUID(), 0, 0.9f, readers), 0.0f);
    table.removeAllForTesting();
}

struct ControllerAt final : MIDIParameterMappings {
    std::optional<float> controllerValue(const UUID&) override { return 0.7f; }
};

TEST(ParameterSourceDataTest, MIDIHandOverridesWinOverControllerValues) {
    auto project = Project::create();
    auto midi = std::make_shared<ControllerAt>();
    project->setMidiManager(midi);
    renderMutexWriteQueue().sync([] {});
    const UUID valueId = UUID::random();
    EXPECT_FLOAT_EQ(ParameterSourceData::midiSourceValue(valueId, project.get(), 0.1f), 0.7f);
    midi->midiManualOverrides.insert(valueId);
    EXPECT_FLOAT_EQ(ParameterSourceData::midiSourceValue(valueId, project.get(), 0.1f), 0.1f);
    EXPECT_FLOAT_EQ(ParameterSourceData::midiSourceValue(valueId, nullptr, 0.1f), 0.1f);
}

// The note, program change, pitch bend and controller assignments are asked in that order; the
// first that gives a value wins.
struct AssignmentsOf final : MIDIParameterMappings {
    std::optional<float> note, programChange, pitchBend, controller;
    std::optional<float> noteValue(const UUID&) override { return note; }
    std::optional<float> programChangeValue(const UUID&) override { return programChange; }
    std::optional<float> pitchBendValue(const UUID&) override { return pitchBend; }
    std::optional<float> controllerValue(const UUID&) override { return controller; }
};

TEST(ParameterSourceDataTest, MIDIAssignmentsAnswerInTheirOrder) {
    auto project = Project::create();
    auto midi = std::make_shared<AssignmentsOf>();
    project->setMidiManager(midi);
    renderMutexWriteQueue().sync([] {});
    struct Case {
        std::optional<float> note, programChange, pitchBend, controller;
        float expected;
    };
    const Case cases[] = {
        {0.1f, 0.2f, 0.3f, 0.4f, 0.1f},
        {std::nullopt, 0.2f, 0.3f, 0.4f, 0.2f},
        {std::nullopt, std::nullopt, 0.3f, 0.4f, 0.3f},
        {std::nullopt, std::nullopt, std::nullopt, 0.4f, 0.4f},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.9f},
    };
    ParameterSourceData mapping(ParameterSource::midi, 0);
    NoModulators readers;
    for (const Case& c : cases) {
        midi->note = c.note;
        midi->programChange = c.programChange;
        midi->pitchBend = c.pitchBend;
        midi->controller = c.controller;
        EXPECT_FLOAT_EQ(mapping.resolveFloatValue(nullptr, project.get(), nullptr, UUID(), 0, 0.9f, readers),
                        c.expected);
    }
}

struct FixedBand final : AudioBandDetector {
    explicit FixedBand(float level) : level(level) {}
    float currentLevel() const override { return level; }
    float level;
};

// Every kind read from an input table, from a known source value.
TEST(ParameterSourceDataTest, ResolvesEachKindFromItsInputTable) {
    NoModulators readers;
    auto project = Project::create();
    auto audio = std::make_shared<AudioAnalysisTable>();
    audio->setDetectors({std::make_shared<FixedBand>(0.1f), std::make_shared<FixedBand>(0.2f),
                         std::make_shared<FixedBand>(0.3f), std::make_shared<FixedBand>(0.4f)});
    RhythmRenderValues rhythm;
    rhythm.onset = 1;
    rhythm.onsetStrength = 0.61f;
    rhythm.bpm = 0.62f;
    rhythm.beat = 0.63f;
    rhythm.beatPhase = 0.64f;
    rhythm.beatConfidence = 0.65f;
    rhythm.kickEnv = 0.66f;
    rhythm.snareEnv = 0.67f;
    rhythm.hihatEnv = 0.68f;
    rhythm.energy = 0.69f;
    rhythm.dominantDrum = 0;
    audio->setRhythm(rhythm);
    std::vector<float> mel(32, 0.0f);
    for (size_t bin = 28; bin < 32; ++bin) mel[bin] = static_cast<float>(bin - 27) * 0.1f;  // .1 .2 .3 .4
    std::vector<float> chroma(12, 0.0f);
    chroma[3] = 0.8f;
    audio->setTonal(mel, {0.0f, 30.0f, -30.0f, 0.0f, 0.0f}, chroma, DetectedKey{11, true, 0.4f});
    project->audioAnalysis = audio;
    project->soundSignals = std::make_shared<SoundSignalTable>();
    SoundSignalTable::Signals signals{};
    signals[static_cast<size_t>(SoundSignal::envelope)] = 0.35f;
    project->soundSignals->setSlots({4, 2}, {SoundSignalTable::Signals{}, signals});

    ArtNetValueTable& artnet = ArtNetValueTable::shared();
    artnet.removeAllForTesting();
    ArtNetValueTable::Frame frame{};
    frame[10] = 0x12;
    frame[11] = 0x34;
    frame[20] = 255;  // rgb 255, 0, 0: hue 0, saturation 1, value 1
    artnet.setFrame(1, frame);
    artnet.setScale(512 + 10, ArtNetChannelScale{0, true});

    ZIDValueTable& zid = ZIDValueTable::shared();
    zid.removeAllForTesting();
    ZIDDeckState deck;
    deck.bpm = 160;
    zid.setDeckState(2, deck);
    zid.setControlState(ZIDControlState{0.25, 3, {}});

    VisionValueTable& vision = VisionValueTable::shared();
    vision.removeAllForTesting();
    VisionValueTable::Snapshot snapshot{};
    snapshot[7] = 0.2f;
    snapshot[8] = 0.3f;
    vision.setSnapshot(snapshot);

    struct Case {
        ParameterSourceData mapping;
        float expected;
    };
    const Case cases[] = {
        {ParameterSourceData(ParameterSource::audioLow, 9), 0.1f},
        {ParameterSourceData(ParameterSource::audioHigh, 0), 0.2f},
        {ParameterSourceData(ParameterSource::audioRange3, 0), 0.3f},
        {ParameterSourceData(ParameterSource::audio, 3), 0.4f},
        {ParameterSourceData(ParameterSource::audio, 4), 0.0f},
        {ParameterSourceData(ParameterSource::audio, -1), 0.0f},
        {ParameterSourceData(ParameterSource::melBand, 4), 0.25f},
        {ParameterSourceData(ParameterSource::melBand, 5), 0.0f},
        {ParameterSourceData(ParameterSource::mfcc, 0), 0.5f},
        {ParameterSourceData(ParameterSource::mfcc, 1), 1.0f},
        {ParameterSourceData(ParameterSource::mfcc, 2), 1.0f / 3.0f},
        {ParameterSourceData(ParameterSource::mfcc, 4), 0.0f},
        {ParameterSourceData(ParameterSource::chroma, 3), 0.8f},
        {ParameterSourceData(ParameterSource::chroma, 12), 0.0f},
        {ParameterSourceData(ParameterSource::tonal, 0), 1.0f},
        {ParameterSourceData(ParameterSource::tonal, 1), 1.0f},
        {ParameterSourceData(ParameterSource::tonal, 2), 0.4f},
        {ParameterSourceData(ParameterSource::tonal, 3), 0.0f},
        {ParameterSourceData(ParameterSource::onset, 0), 1.0f},
        {ParameterSourceData(ParameterSource::onsetStrength, 0), 0.61f},
        {ParameterSourceData(ParameterSource::bpm, 0), 0.62f},
        {ParameterSourceData(ParameterSource::beat, 0), 0.63f},
        {ParameterSourceData(ParameterSource::beatPhase, 0), 0.64f},
        {ParameterSourceData(ParameterSource::beatConfidence, 0), 0.65f},
        {ParameterSourceData(ParameterSource::rhythm, 0), 0.66f},
        {ParameterSourceData(ParameterSource::rhythm, 1), 0.67f},
        {ParameterSourceData(ParameterSource::rhythm, 2), 0.68f},
        {ParameterSourceData(ParameterSource::rhythm, 7), 0.66f},
        {ParameterSourceData(ParameterSource::energy, 0), 0.69f},
        {ParameterSourceData(ParameterSource::rhythmDominant, 5), 1.0f},
        {ParameterSourceData(ParameterSource::rhythmDominant, 1), 0.0f},
        {ParameterSourceData(ParameterSource::sound, 2 * 8 + 1), 0.35f},
        {ParameterSourceData(ParameterSource::sound, 3 * 8 + 1), 0.0f},
        {ParameterSourceData(ParameterSource::artnet, 512 + 10), 4660.0f / 65535.0f},
        {ParameterSourceData(ParameterSource::artnet, 512 + 11), 0x34 / 255.0f},
        {ParameterSourceData(ParameterSource::artnet, 3 * 512), 0.0f},
        {ParameterSourceData(ParameterSource::artnet, 512 + 20, std::nullopt, std::nullopt,
                             ArtNetColorBinding{ArtNetColorModel::rgb, 1}),
         1.0f},
        {ParameterSourceData(ParameterSource::zid, 33), 0.5f},
        {ParameterSourceData(ParameterSource::zid, 64), 0.25f},
        {ParameterSourceData(ParameterSource::zid, 65), 1.0f},
        {ParameterSourceData(ParameterSource::zid, 66), 0.0f},
        {ParameterSourceData(ParameterSource::zid, 90), 0.0f},
        {ParameterSourceData(ParameterSource::vision, 7), 0.2f},
        {ParameterSourceData(ParameterSource::vision, 71), 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.mapping.resolveFloatValue(nullptr, project.get(), nullptr, UUID(), 0, 0.9f, readers), c.expected,
                    1e-6)
            << c.mapping.name;

    vision.renderInvertX = true;
    ParameterSourceData horizontal(ParameterSource::vision, 7);
    ParameterSourceData vertical(ParameterSource::vision, 8);
    EXPECT_FLOAT_EQ(horizontal.resolveFloatValue(nullptr, nullptr, nullptr, UUID(), 0, 0, readers), 0.8f);
    EXPECT_FLOAT_EQ(vertical.resolveFloatValue(nullptr, nullptr, nullptr, UUID(), 0, 0, readers), 0.3f);

    // Without the project, or once the analysis is gone, audio and sound kinds read 0.
    ParameterSourceData band(ParameterSource::audio, 0);
    EXPECT_FLOAT_EQ(band.resolveFloatValue(nullptr, nullptr, nullptr, UUID(), 0, 0.9f, readers), 0.0f);
    audio.reset();
    EXPECT_FLOAT_EQ(band.resolveFloatValue(nullptr, project.get(), nullptr, UUID(), 0, 0.9f, readers), 0.0f);
    ParameterSourceData sound(ParameterSource::sound, 17);
    EXPECT_FLOAT_EQ(sound.resolveFloatValue(nullptr, nullptr, nullptr, UUID(), 0, 0.9f, readers), 0.0f);

    artnet.removeAllForTesting();
    zid.removeAllForTesting();
    vision.removeAllForTesting();
}

TEST(ParameterSourceDataTest, ProjectAndChainSourcesReadTheirRenderedValues) {
    NoModulators readers;
    auto project = Project::create();
    ManualModSources& sources = project->modSources();
    ASSERT_EQ(sources.cachedGlobals.size(), 8u);
    sources.cachedGlobals[2]->setRenderedValue(0.4f);
    sources.cachedGlobals[0]->setRenderedValue(0.2f);
    auto lfo = GlobalLFO::create("L");
    sources.cachedGlobalLFOs = {lfo};
    auto signal = GlobalValue::create("S");
    sources.cachedGlobalValues = {signal};
    auto chain = Chain::create();
    auto macro = ChainMacro::create("Size");
    macro->value.get()->setDefaultValue(0.3f);
    chain->macros = Chain::MacroList{macro};
    testing::settle();

    auto resolve = [&](ParameterSource kind, int64_t channel, Chain* onChain = nullptr, Project* inProject = nullptr) {
        return ParameterSourceData(kind, channel)
            .resolveFloatValue(nullptr, inProject, onChain, UUID(), 0, 0.9f, readers);
    };
    EXPECT_FLOAT_EQ(resolve(ParameterSource::global, 2, nullptr, project.get()), 0.4f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::global, 8, nullptr, project.get()), 0.9f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::global, 2), 0.9f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::color, 5, nullptr, project.get()), 0.2f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::color, 5), 0.0f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::globalLFO, 0, nullptr, project.get()), lfo->renderedValue());
    EXPECT_FLOAT_EQ(resolve(ParameterSource::globalLFO, 1, nullptr, project.get()), 0.9f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::globalValue, 0, nullptr, project.get()), signal->renderedValue());
    EXPECT_FLOAT_EQ(resolve(ParameterSource::force, 0, nullptr, project.get()), 0.9f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::chainMacro, 0, chain.get(), project.get()), 0.3f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::chainMacro, 1, chain.get(), project.get()), 0.9f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::chainMacro, 0, chain.get(), nullptr), 0.9f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::chainMacro, 0, nullptr, project.get()), 0.9f);
    {
        // A value replaced on the main thread reaches the mapping only between frames.
        testing::HeldFrame frame;
        chain->macros.get()[0]->value = FloatValue::create(0.7f);
        EXPECT_FLOAT_EQ(resolve(ParameterSource::chainMacro, 0, chain.get(), project.get()), 0.3f);
    }
    testing::waitForRenderWrites();
    EXPECT_FLOAT_EQ(resolve(ParameterSource::chainMacro, 0, chain.get(), project.get()), 0.7f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::trackMacro, 0, nullptr, project.get()), 0.9f);
    // Nothing pressed: key up; the pointer starts in the middle.
    EXPECT_FLOAT_EQ(resolve(ParameterSource::keyboard, 0), 0.0f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::mouse, 0), 0.5f);
    EXPECT_FLOAT_EQ(resolve(ParameterSource::mouse, 3), 0.5f);
}

TEST(ParameterSourceDataTest, TrackMacrosAreUpdatedForTheFrameThenRead) {
    NoModulators readers;
    auto project = Project::create();
    auto track = Track::create();
    track->setEnabledMacroCount(2);
    track->macros()[1]->value()->setInputValue(0.3f);
    testing::settle();
    auto resolve = [&](int64_t channel, Track* onTrack, Project* inProject) {
        return ParameterSourceData(ParameterSource::trackMacro, channel)
            .resolveFloatValue(onTrack, inProject, nullptr, UUID(), 0, 0.9f, readers);
    };
    EXPECT_FLOAT_EQ(resolve(1, track.get(), project.get()), 0.3f);
    EXPECT_FLOAT_EQ(track->macros()[1]->value()->renderedValue(), 0.3f);
    EXPECT_FLOAT_EQ(resolve(2, track.get(), project.get()), 0.9f);
    EXPECT_FLOAT_EQ(resolve(-1, track.get(), project.get()), 0.9f);
    EXPECT_FLOAT_EQ(resolve(1, nullptr, project.get()), 0.9f);
    EXPECT_FLOAT_EQ(resolve(1, track.get(), nullptr), 0.9f);
}

TEST(ParameterSourceDataTest, FeedbackReadsTheTracksFeedbackMix) {
    NoModulators readers;
    auto track = Track::create();
    track->setFeedback(std::make_shared<ISFFeedback>(OpaqueStoredForm(), FloatValue::create(0.4f)));
    testing::waitForRenderWrites();
    auto resolve = [&](Track* onTrack) {
        return ParameterSourceData(ParameterSource::feedback, 0)
            .resolveFloatValue(onTrack, nullptr, nullptr, UUID(), 0, 0.9f, readers);
    };
    EXPECT_FLOAT_EQ(resolve(track.get()), 0.4f);
    EXPECT_FLOAT_EQ(resolve(nullptr), 0.9f);
    testing::settle();
}

// A damaged file can map macros onto each other in a ring: the frame still ends.
TEST(ParameterSourceDataTest, MacrosMappedInARingStillEvaluate) {
    NoModulators readers;
    auto project = Project::create();
    auto track = Track::create();
    track->setEnabledMacroCount(2);
    track->macros()[0]->value()->setMap(ParameterSourceData(ParameterSource::trackMacro, 1));
    track->macros()[1]->value()->setMap(ParameterSourceData(ParameterSource::trackMacro, 0));
    auto chain = Chain::create();
    auto macro = ChainMacro::create("Self");
    macro->value.get()->setMap(ParameterSourceData(ParameterSource::chainMacro, 0));
    chain->macros = Chain::MacroList{macro};
    testing::settle();
    float fromTrack = ParameterSourceData(ParameterSource::trackMacro, 0)
                          .resolveFloatValue(track.get(), project.get(), nullptr, UUID(), 0, 0.9f, readers);
    float fromChain = ParameterSourceData(ParameterSource::chainMacro, 0)
                          .resolveFloatValue(nullptr, project.get(), chain.get(), UUID(), 0, 0.9f, readers);
    EXPECT_TRUE(std::isfinite(fromTrack));
    EXPECT_TRUE(std::isfinite(fromChain));
}

TEST(ParameterSourceDataTest, GlobalSequencersRecordWhatTheyYield) {
    auto project = Project::create();
    auto sequencer = Sequencer::create();
    for (const auto& step : sequencer->stepValues()) step->setValue(0.75f);
    auto global = std::make_shared<GlobalSequencer>("G", sequencer);
    project->modSources().cachedGlobalSequencers = {global};
    testing::settle();
    float value = ParameterSourceData::globalSequencerSourceValue(0, project.get(), 0.9f);
    EXPECT_FLOAT_EQ(value, sequencer->lastOutput());
    EXPECT_FLOAT_EQ(value, global->_renderedValue);
    EXPECT_FLOAT_EQ(value, global->renderedValue.load());
    EXPECT_FLOAT_EQ(ParameterSourceData::globalSequencerSourceValue(1, project.get(), 0.9f), 0.9f);
    EXPECT_FLOAT_EQ(ParameterSourceData::globalSequencerSourceValue(-1, project.get(), 0.9f), 0.9f);
    EXPECT_FLOAT_EQ(ParameterSourceData::globalSequencerSourceValue(0, nullptr, 0.9f), 0.9f);
}

// What the timeline is asked for each kind; its curves and pulses are the timeline's own.
struct RecordingTimeline final : TimelineAutomation {
    bool hasPlayableLane(const UUID&) const override { return false; }
    double laneValueAtPlayhead(const UUID&) const override { return 0; }
    bool isFrameTouched(const UUID&) const override { return false; }
    bool isRecording() const override { return false; }
    uint64_t overrideGeneration() const override { return 0; }
    std::optional<double> recordHead() const override { return std::nullopt; }
    void recordParameterValue(const UUID&, double, double) override {}
    float laneMappingValue(const UUID& laneId, float tempo) const override {
        askedLane = laneId;
        askedTempo = tempo;
        return 0.4f;
    }
    bool isTransportPulseFrame(bool start) const override { return start; }
    void noteParameterOverridden() override {}
    mutable std::optional<UUID> askedLane;
    mutable float askedTempo = 0;
};

TEST(ParameterSourceDataTest, TimelineKindsAskTheProjectTimeline) {
    NoModulators readers;
    auto project = Project::create();
    UUID lane = UUID::random();
    auto resolve = [&](const ParameterSourceData& mapping) {
        return mapping.resolveFloatValue(nullptr, project.get(), nullptr, UUID(), 0, 0.9f, readers);
    };
    ParameterSourceData onLane(ParameterSource::timeline, 0, std::nullopt, lane);
    EXPECT_FLOAT_EQ(resolve(onLane), 0.0f);  // no timeline yet
    auto timeline = std::make_shared<RecordingTimeline>();
    project->setTimeline(timeline);
    project->time().tempo = 120;
    testing::settle();
    EXPECT_FLOAT_EQ(resolve(onLane), 0.4f);
    EXPECT_EQ(timeline->askedLane, lane);
    EXPECT_FLOAT_EQ(timeline->askedTempo, 120.0f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::timeline, 0)), 0.0f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::transport, 1)), 1.0f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::transport, 0)), 0.0f);
    EXPECT_FLOAT_EQ(resolve(ParameterSourceData(ParameterSource::transport, 7)), 0.0f);
}

TEST(ParameterSourceDataTest, KeyboardLevelsFollowModeAndInversion) {
    KeyboardStateManager& keyboard = KeyboardStateManager::shared();
    UUID toggled = UUID::random();
    keyboard.registerParameter(toggled, "12_0", KeyboardMappingMode::toggle, true);
    EXPECT_FLOAT_EQ(ParameterSourceData::keyboardSourceValue(toggled), 1.0f);
    keyboard.setInvert(toggled, false);
    EXPECT_FLOAT_EQ(ParameterSourceData::keyboardSourceValue(toggled), 0.0f);
    EXPECT_FLOAT_EQ(ParameterSourceData::keyboardSourceValue(UUID::random()), 0.0f);
    keyboard.unregisterParameter(toggled);
}

TEST(ParameterSourceDataTest, ChoicesHaveNoLoopReader) {
    NoModulators readers;
    ParameterSourceData loop(ParameterSource::loop, 0);
    EXPECT_FLOAT_EQ(loop.resolveSelectValue(nullptr, nullptr, nullptr, UUID(), 0, 0.5f, readers), 0.0f);
    EXPECT_FLOAT_EQ(loop.resolveBoolValue(nullptr, nullptr, nullptr, UUID(), 0, 0.5f, readers), 0.75f);
    ParameterSourceData laser(ParameterSource::laser, 0);
    EXPECT_FLOAT_EQ(laser.resolveBoolValue(nullptr, nullptr, nullptr, UUID(), 0, 0.5f, readers), 0.25f);
}

}  // namespace
}  // namespace quillora
