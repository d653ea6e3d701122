#include "model/modulation/ManualModSources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "model/modulation/ADSREnvelope.h"
#include "model/modulation/ForceGenerator.h"
#include "model/modulation/GlobalADSR.h"
#include "model/modulation/GlobalLFO.h"
#include "model/modulation/GlobalSequencer.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/GlobalValue.h"
#include "model/modulation/LFOSlave.h"
#include "model/modulation/ModMacro.h"
#include "model/modulation/Sequencer.h"
#include "model/project/Project.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/model/modulation/ModulationTestSupport.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

nlohmann::json fixture(const std::string& name) {
    std::ifstream file(std::string(QUILLORA_FIXTURES_DIR) + "/modulation/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return parseJSON(text.str());
}

std::shared_ptr<ManualModSources> makeSources() { return std::make_shared<ManualModSources>(); }

template <class List>
std::vector<std::string> names(const List& list) {
    std::vector<std::string> result;
    for (const auto& entry : list) {
        if constexpr (requires { entry->name(); })
            result.push_back(entry->name());
        else
            result.push_back(entry->name.get());
    }
    return result;
}

TEST(ManualModSourcesTest, ANewContainerHoldsEightMacros) {
    auto sources = makeSources();
    ASSERT_EQ(sources->globals().size(), 8u);
    EXPECT_EQ(sources->globals()[0]->name(), "Global 1");
    EXPECT_EQ(sources->globals()[7]->name(), "Global 8");
    EXPECT_FLOAT_EQ(sources->globals()[3]->value(), 0);
    EXPECT_EQ(sources->cachedGlobals, sources->globals());
    EXPECT_TRUE(sources->globalLFOs().empty());
    EXPECT_TRUE(sources->forceGenerators().empty());
}

TEST(ManualModSourcesTest, AddingNamesByCountUpToTheLimit) {
    auto sources = makeSources();
    int changes = 0;
    auto connection = sources->objectWillChange.connect([&] { ++changes; });
    sources->addGlobalLFO();
    EXPECT_EQ(changes, 2);  // the list's and the container's own
    sources->addGlobalLFO();
    sources->removeGlobalLFO(sources->globalLFOs()[0]->id);
    sources->addGlobalLFO();
    EXPECT_EQ(names(sources->globalLFOs()), (std::vector<std::string>{"Global LFO 2", "Global LFO 2"}));
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(sources->addGlobalLFO());
    changes = 0;
    EXPECT_EQ(sources->addGlobalLFO(), nullptr);
    EXPECT_EQ(changes, 0);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(sources->addForceGenerator());
    EXPECT_EQ(sources->addForceGenerator(), nullptr);
    EXPECT_EQ(sources->forceGenerators()[15]->name.get(), "Force 16");
    EXPECT_EQ(sources->addGlobalValue()->name.get(), "Global Signal 1");
    EXPECT_EQ(sources->addGlobalSequencer()->name.get(), "Global SEQ 1");
    EXPECT_EQ(sources->addGlobalADSR()->name.get(), "Global ADSR 1");
    connection.disconnect();
    testing::waitForRenderWrites();
    EXPECT_EQ(sources->cachedGlobalLFOs, sources->globalLFOs());
    EXPECT_EQ(sources->cachedForceGenerators.size(), 16u);
}

TEST(ManualModSourcesTest, RemovingShiftsLaterEntriesDown) {
    auto sources = makeSources();
    for (int i = 0; i < 3; ++i) sources->addGlobalValue();
    auto third = sources->globalValues()[2];
    int changes = 0;
    auto connection = sources->objectWillChange.connect([&] { ++changes; });
    sources->removeGlobalValue(UUID::random());
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(sources->globalValues().size(), 3u);
    sources->removeGlobalValue(sources->globalValues()[0]->id);
    testing::waitForRenderWrites();
    ASSERT_EQ(sources->cachedGlobalValues.size(), 2u);
    EXPECT_EQ(sources->cachedGlobalValues[1], third);
    connection.disconnect();
}

TEST(ManualModSourcesTest, DuplicatesGoRightAfterTheOriginal) {
    auto sources = makeSources();
    for (int i = 0; i < 3; ++i) sources->addGlobalSequencer();
    auto original = sources->globalSequencers()[1];
    original->sequencer->setActiveSteps(6);
    sources->duplicateGlobalSequencer(original->id);
    ASSERT_EQ(sources->globalSequencers().size(), 4u);
    auto copy = sources->globalSequencers()[2];
    EXPECT_EQ(copy->name.get(), "Global SEQ 2 Copy");
    EXPECT_NE(copy->id, original->id);
    EXPECT_EQ(copy->sequencer->activeSteps(), 6);
    EXPECT_NE(copy->sequencer, original->sequencer);
    for (int i = 0; i < 4; ++i) sources->addGlobalSequencer();
    sources->duplicateGlobalSequencer(original->id);  // full: nothing
    EXPECT_EQ(sources->globalSequencers().size(), 8u);

    auto generator = sources->addForceGenerator();
    sources->duplicateForceGenerator(generator->id);
    auto generatorCopy = sources->forceGenerators()[1];
    EXPECT_NE(generatorCopy->id, generator->id);
    EXPECT_NE(generatorCopy->trigger()->id(), generator->trigger()->id());
    EXPECT_EQ(generatorCopy->name.get(), "Force 1 Copy");
}

TEST(ManualModSourcesTest, AudioBandGenerators) {
    auto sources = makeSources();
    auto snare = sources->addAudioBandForceGenerator(1);
    EXPECT_EQ(snare->name.get(), "Snare Force");
    EXPECT_FLOAT_EQ(snare->damping(), 18.9f);
    EXPECT_FALSE(snare->trajectoryNeedsUpdate.get());
    ASSERT_TRUE(snare->trigger()->map());
    EXPECT_EQ(snare->trigger()->map()->source, ParameterSource::audio);
    EXPECT_EQ(snare->trigger()->map()->channel, 1);
    auto band = sources->addAudioBandForceGenerator(5);
    EXPECT_EQ(band->name.get(), "Force 2");
    EXPECT_FLOAT_EQ(band->stiffness(), 80);
    EXPECT_EQ(band->trigger()->map()->channel, 5);
    auto plain = sources->addAudioBandForceGenerator(-1);
    EXPECT_EQ(plain->name.get(), "Force 3");
    EXPECT_FALSE(plain->trigger()->map());
    testing::settle();
}

TEST(ManualModSourcesTest, GlobalSequencerChannelFollowsTheRememberedChoice) {
    testing::TemporaryDefaults defaults;
    auto sources = makeSources();
    EXPECT_EQ(sources->resolveGlobalSequencerChannel(*defaults), 0);  // makes the first one
    EXPECT_EQ(sources->globalSequencers().size(), 1u);
    sources->addGlobalSequencer();
    defaults->setInteger("modMapping.lastGlobalSequencerChannel", 3);
    EXPECT_EQ(sources->resolveGlobalSequencerChannel(*defaults), 0);
    defaults->setInteger("modMapping.lastGlobalSequencerChannel", 1);
    EXPECT_EQ(sources->resolveGlobalSequencerChannel(*defaults), 1);
    EXPECT_EQ(sources->globalSequencers().size(), 2u);
}

TEST(ManualModSourcesTest, FrameUpdateRunsMacrosThenLFOsThenValues) {
    auto project = Project::create();
    auto sources = makeSources();
    sources->globals()[0]->setValue(0.6f);
    auto lfo = sources->addGlobalLFO();
    lfo->lfo()->setType(LFOType::ramp);
    lfo->lfo()->setMultiplier(TimeMultiplier::x64);
    auto value = sources->addGlobalValue();
    value->floatValue()->setValue(0.3f);
    testing::waitForRenderWrites();
    project->time().update(65, 120, 0, 0);
    testing::runFrame([&] { sources->updateGlobalModulations(project.get()); });
    EXPECT_FLOAT_EQ(sources->globals()[0]->renderedValue(), 0.6f);
    EXPECT_NEAR(lfo->renderedValue(), 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(value->renderedValue(), 0.3f);
    MainQueue::drain();
}

TEST(ManualModSourcesTest, WritesNumberedMacrosAndOnlyNonEmptyLists) {
    auto sources = makeSources();
    sources->setGlobals({std::make_shared<ModMacro>("A", 0), std::make_shared<ModMacro>("B", 0),
                         std::make_shared<ModMacro>("C", 0)});
    nlohmann::json stored = encodeToJSON(*sources);
    EXPECT_TRUE(stored.contains("global3"));
    EXPECT_FALSE(stored.contains("global4"));
    EXPECT_EQ(stored["globals"].size(), 3u);
    EXPECT_EQ(stored.size(), 4u);

    std::vector<std::shared_ptr<ModMacro>> twelve;
    for (int i = 0; i < 12; ++i) twelve.push_back(std::make_shared<ModMacro>("M" + std::to_string(i), 0));
    sources->setGlobals(twelve);
    sources->addGlobalLFO();
    stored = encodeToJSON(*sources);
    EXPECT_TRUE(stored.contains("global8"));
    EXPECT_FALSE(stored.contains("global9"));
    EXPECT_TRUE(stored.contains("globalLFOs"));
    auto decoded = decodeFromJSON<std::shared_ptr<ManualModSources>>(stored);
    EXPECT_EQ(decoded->globals().size(), 12u);
    EXPECT_EQ(decoded->cachedGlobals.size(), 12u);
    EXPECT_EQ(decoded->globalLFOs().size(), 1u);

    auto none = decodeFromBytes<std::shared_ptr<ManualModSources>>(R"({"globals":[]})");
    EXPECT_TRUE(none->globals().empty());
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<ManualModSources>>("[]"), DecodingError);
    testing::settle();
}

TEST(ManualModSourcesTest, ReadsTheOlderLayoutOfMacros) {
    auto sources = decodeFromJSON<std::shared_ptr<ManualModSources>>(fixture("mod_sources_legacy_macros.json"));
    ASSERT_EQ(sources->globals().size(), 8u);
    EXPECT_EQ(sources->globals()[1]->name(), "Zoom");
    EXPECT_EQ(sources->globals()[4]->name(), "");  // "global5" is missing
    EXPECT_FLOAT_EQ(sources->globals()[4]->value(), 0);
    // The older "color" macro is merged into the first: its value, and its name unless "Color".
    EXPECT_EQ(sources->globals()[0]->name(), "Tint");
    EXPECT_FLOAT_EQ(sources->globals()[0]->value(), 0.35f);
    EXPECT_FLOAT_EQ(sources->globals()[0]->renderedValue(), 0.35f);
    // A malformed LFO is replaced by a fresh one in its place; its neighbour loads.
    ASSERT_EQ(names(sources->globalLFOs()), (std::vector<std::string>{"Global LFO 1", "Global LFO 2"}));
    EXPECT_EQ(sources->globalLFOs()[0]->lfo()->multiplier(), TimeMultiplier::x64);
    ASSERT_EQ(sources->globalSequencers().size(), 1u);
    EXPECT_EQ(sources->cachedGlobalSequencers.size(), 1u);
    testing::settle();
}

TEST(ManualModSourcesTest, ReadsTheCurrentLayout) {
    nlohmann::json stored = fixture("mod_sources_full.json");
    auto sources = decodeFromJSON<std::shared_ptr<ManualModSources>>(stored);
    ASSERT_EQ(sources->globals().size(), 3u);
    EXPECT_EQ(sources->globals()[0]->name(), "Global 1");  // "Color" keeps the name
    EXPECT_FLOAT_EQ(sources->globals()[0]->value(), 0.9f);
    EXPECT_EQ(sources->forceGenerators()[0]->id.uuidString(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(names(sources->globalValues()), std::vector<std::string>{"Signal"});
    ASSERT_EQ(sources->globalADSRs().size(), 1u);
    EXPECT_TRUE(sources->globalADSRs()[0]->envelope()->enabled());
    EXPECT_EQ(sources->cachedGlobalADSRs.size(), 1u);
    testing::waitForRenderWrites();
    EXPECT_EQ(sources->cachedForceGenerators.size(), 1u);
    // Macro identifiers are new at every load.
    auto again = decodeFromJSON<std::shared_ptr<ManualModSources>>(stored);
    EXPECT_NE(again->globals()[0]->id, sources->globals()[0]->id);
    testing::settle();
}

// A decoded container is complete before anyone else sees it: every render-side list is filled
// at once, and no write is left posted that would replace it again later (such a write used to
// race with the direct fill).
TEST(ManualModSourcesTest, DecodingFillsEachRenderSideListOnce) {
    for (const nlohmann::json& document : {nlohmann::json::object(), fixture("mod_sources_full.json")}) {
        std::shared_ptr<ManualModSources> sources;
        std::vector<const void*> buffers;
        {
            testing::HeldFrame frame;  // posted writes wait behind it
            sources = decodeFromJSON<std::shared_ptr<ManualModSources>>(document);
            EXPECT_EQ(sources->cachedGlobals, sources->globals()) << document;
            EXPECT_EQ(sources->cachedGlobalSequencers, sources->globalSequencers()) << document;
            EXPECT_EQ(sources->cachedForceGenerators, sources->forceGenerators()) << document;
            EXPECT_EQ(sources->cachedGlobalValues, sources->globalValues()) << document;
            EXPECT_EQ(sources->cachedGlobalLFOs, sources->globalLFOs()) << document;
            EXPECT_EQ(sources->cachedGlobalADSRs, sources->globalADSRs()) << document;
            buffers = {sources->cachedGlobals.data(),      sources->cachedGlobalSequencers.data(),
                       sources->cachedForceGenerators.data(), sources->cachedGlobalValues.data(),
                       sources->cachedGlobalLFOs.data(),   sources->cachedGlobalADSRs.data()};
        }
        testing::waitForRenderWrites();
        std::vector<const void*> after = {sources->cachedGlobals.data(),      sources->cachedGlobalSequencers.data(),
                                          sources->cachedForceGenerators.data(), sources->cachedGlobalValues.data(),
                                          sources->cachedGlobalLFOs.data(),   sources->cachedGlobalADSRs.data()};
        EXPECT_EQ(after, buffers) << document;
    }
    testing::settle();
}

// A value set while reading is written back in the same turn, before any posted write lands:
// the older "color" macro and the macros' own MIDI values.
TEST(ManualModSourcesTest, ValuesSetWhileReadingAreWrittenBackAtOnce) {
    nlohmann::json stored = {{"globals", {{{"name", "Zoom"}, {"value", 0.25}}, {{"name", "Spin"}, {"value", 0.5}}}},
                             {"color", {{"name", "Color"}, {"value", 0.9}}}};
    nlohmann::json written;
    {
        testing::HeldFrame frame;  // posted writes wait behind it
        auto sources = decodeFromJSON<std::shared_ptr<ManualModSources>>(stored);
        written = encodeToJSON(*sources);
    }
    EXPECT_FLOAT_EQ(written["globals"][0]["value"].get<float>(), 0.9f);
    EXPECT_FLOAT_EQ(written["globals"][1]["value"].get<float>(), 0.5f);
    EXPECT_FLOAT_EQ(written["global1"]["value"].get<float>(), 0.9f);
    testing::settle();
}

// Writing never grows what was read: the copies under the older keys carry only what older
// readers require (name and value), and no name longer than the cap.
TEST(ManualModSourcesTest, OlderKeyCopiesCarryOnlyWhatOlderReadersRequire) {
    std::string longName(1u << 20, 'n');
    nlohmann::json stored = {{"globals",
                              {{{"name", longName}, {"value", 0.25}}, {{"name", "Zoom"}, {"value", 0.5}}}}};
    auto sources = decodeFromJSON<std::shared_ptr<ManualModSources>>(stored);
    ASSERT_EQ(sources->globals()[0]->name(), longName);
    nlohmann::json written = encodeToJSON(*sources);
    EXPECT_LT(dumpJSON(written).size(), longName.size() + 16 * 1024);
    EXPECT_EQ(written["globals"][0]["name"], longName);
    EXPECT_FALSE(written["global2"].contains("midiValue"));

    auto first = decodeFromJSON<std::shared_ptr<ModMacro>>(written["global1"]);
    EXPECT_EQ(first->name(), "");
    EXPECT_FLOAT_EQ(first->value(), 0.25f);
    written.erase("globals");
    auto older = decodeFromJSON<std::shared_ptr<ManualModSources>>(written);
    ASSERT_EQ(older->globals().size(), 8u);
    EXPECT_EQ(older->globals()[1]->name(), "Zoom");
    EXPECT_FLOAT_EQ(older->globals()[1]->value(), 0.5f);
    testing::settle();
}

// Every list is read up to its cap, and an unreadable entry gives way to a fresh one in its
// place, so the entries after it keep the positions mappings reach them by.
TEST(ManualModSourcesTest, ListsAreBoundedAndKeepTheirPositions) {
    struct Case {
        std::string key;
        nlohmann::json good;
        nlohmann::json bad;
        size_t maximum;
        std::function<std::vector<std::string>(const ManualModSources&)> read;
    };
    const std::vector<Case> cases = {
        {"globals", {{"name", "M"}, {"value", 0.5}}, {{"name", 5}}, limits::maximumGlobalMacros,
         [](const ManualModSources& s) { return names(s.globals()); }},
        {"globalSequencers", {{"name", "S"}, {"sequencer", {{"multiplier", 1}, {"active_steps", 2}, {"step_values", {1, 0}}, {"is_paused", false}}}},
         {{"name", "S"}}, ManualModSources::maximumGlobalSequencers,
         [](const ManualModSources& s) { return names(s.globalSequencers()); }},
        {"forceGenerators", {{"name", "F"}}, {{"name", 5}}, ManualModSources::maximumForceGenerators,
         [](const ManualModSources& s) { return names(s.forceGenerators()); }},
        {"globalLFOs", {{"name", "L"}}, {{"name", 5}}, ManualModSources::maximumGlobalLFOs,
         [](const ManualModSources& s) { return names(s.globalLFOs()); }},
        {"globalValues", {{"name", "V"}}, {{"name", 5}}, ManualModSources::maximumGlobalValues,
         [](const ManualModSources& s) { return names(s.globalValues()); }},
        {"globalADSRs", {{"name", "A"}}, {{"name", 5}}, ManualModSources::maximumGlobalADSRs,
         [](const ManualModSources& s) { return names(s.globalADSRs()); }},
    };
    for (const Case& c : cases) {
        nlohmann::json list = nlohmann::json::array({c.good, c.bad, c.good});
        auto sources = decodeFromJSON<std::shared_ptr<ManualModSources>>({{c.key, list}});
        std::vector<std::string> read = c.read(*sources);
        ASSERT_EQ(read.size(), 3u) << c.key;
        EXPECT_EQ(read[0], c.good["name"]) << c.key;
        EXPECT_NE(read[1], "") << c.key;  // a fresh entry, named by its place
        EXPECT_EQ(read[2], c.good["name"]) << c.key;

        nlohmann::json many = nlohmann::json::array();
        for (size_t i = 0; i < c.maximum + 5; ++i) many.push_back(c.good);
        sources = decodeFromJSON<std::shared_ptr<ManualModSources>>({{c.key, many}});
        EXPECT_EQ(c.read(*sources).size(), c.maximum) << c.key;
    }
    testing::settle();
}

}  // namespace
}  // namespace quillora
