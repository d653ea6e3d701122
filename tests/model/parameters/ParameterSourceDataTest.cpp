#include "model/parameters/ParameterSourceData.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/global/RenderMutex.h"
#include "platform/dispatch/SerialQueue.h"
#include "model/parameters/MappingModulatorReaders.h"
#include "model/modulation/GlobalTime.h"
#include "model/project/Project.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/sources/OSCValueTable.h"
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

}  // namespace
}  // namespace quillora
