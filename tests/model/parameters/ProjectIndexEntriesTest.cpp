#include "model/parameters/ProjectIndexEntries.h"

#include <gtest/gtest.h>

#include "model/chain/Chain.h"
#include "model/modulation/TrackMacro.h"
#include "model/modulation/ManualModSources.h"
#include "model/modulation/ModMacro.h"
#include "model/modulation/ProjectParameterIndex.h"
#include "model/parameters/Parameter.h"
#include "model/parameters/ParameterIndexable.h"
#include "model/project/Project.h"
#include "model/track/ISFFeedback.h"
#include "model/track/ISFMixer.h"
#include "model/track/Track.h"
#include "model/values/BoolValue.h"
#include "model/values/ChainMacro.h"
#include "model/values/ColorValue.h"
#include "model/values/FloatValue.h"
#include "model/values/SelectValue.h"
#include "tests/model/parameters/FakeIndexedRenderer.h"
#include "tests/model/parameters/IndexFieldFill.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::join;
using testing::pathsOf;

struct Named final : ParameterIndexable {
    std::shared_ptr<FloatValue> value = FloatValue::create(0);
    std::vector<ParameterIndexEntry> parameterIndexEntries(const std::string& prefix) const override {
        return {ParameterIndexEntry::initFloat(value, prefix + " \u2192 Level")};
    }
};

TEST(ProjectIndexEntriesTest, TheWalkKeepsItsFixedOrder) {
    auto fields = testing::filled(ProjectIndexEntries::fixedLayout());
    fields.masterOutputValue = FloatValue::create(1);
    fields.globalTimeValue = FloatValue::create(0.5f);
    fields.globalMacroMidiValues = {FloatValue::create(0), FloatValue::create(0)};
    fields.snapshotTriggers = {BoolValue::create(false), nullptr, BoolValue::create(false)};
    fields.scenes = {{"Intro", BoolValue::create(false)}, {"Drop", BoolValue::create(false)}};
    fields.synth = testing::filled(SynthIndexEntries::synthLayout());
    fields.soundDesign = std::make_shared<Named>();
    fields.world3D = std::make_shared<Named>();
    auto track = Track::create();
    track->name = std::string("Lights");
    fields.tracks = {track, track};
    fields.masterTrack = Track::create();
    fields.masterTrack->name = std::string("Master");
    auto paths = pathsOf(ProjectIndexEntries::entries(fields));
    // Each track, then the master track, gives its fourteen head entries.
    ASSERT_GT(paths.size(), 3u * 14);
    EXPECT_EQ(paths[0], join({"Lights", "Fader"}));
    EXPECT_EQ(paths[13], join({"Lights", "Feedback"}));
    EXPECT_EQ(paths[14], join({"Lights", "Fader"}));
    EXPECT_EQ(paths[28], join({"Master", "Fader"}));
    EXPECT_EQ(paths[41], join({"Master", "Feedback"}));
    std::vector<std::string> head(paths.begin() + 42, paths.begin() + 58);
    EXPECT_EQ(head, (std::vector<std::string>{"Master Output", "Global Time (BPM)", "Global Mod 1 MIDI",
                                              "Global Mod 2 MIDI", "Snapshot 1", "Snapshot 3", "Scene Next",
                                              "Scene Prev", "Scene Random", "Scene Select", "Eject All",
                                              "Timeline Play", "Timeline Stop", "Timeline Record", "Scene 1 (Intro)",
                                              "Scene 2 (Drop)"}));
    EXPECT_EQ(paths[58], join({"Synth", "OSC A", "Enabled"}));
    EXPECT_EQ(paths.size(), 58u + 52 + 2);
    EXPECT_EQ(paths[paths.size() - 2], join({"Sound", "Level"}));
    EXPECT_EQ(paths.back(), join({"World", "Level"}));
    testing::settle();
}

// The project model holds tracks and the global macros so far; the walk lists what it has.
TEST(ProjectIndexEntriesTest, AProjectListsItsTracksThenItsGlobalMacros) {
    auto project = Project::create();
    const auto& globals = project->modSources().globals();
    std::vector<std::string> macros;
    for (size_t i = 0; i < globals.size(); ++i) macros.push_back("Global Mod " + std::to_string(i + 1) + " MIDI");
    EXPECT_EQ(pathsOf(ProjectIndexEntries::entries(*project)), macros);

    auto track = Track::create();
    track->name = std::string("A");
    project->tracks = std::vector<std::shared_ptr<Track>>{track};
    std::vector<ParameterIndexEntry> entries = ProjectIndexEntries::entries(*project);
    ASSERT_FALSE(globals.empty());
    ASSERT_EQ(entries.size(), 14 + globals.size());
    EXPECT_EQ(entries.front().path, join({"A", "Fader"}));
    EXPECT_EQ(entries[14].path, "Global Mod 1 MIDI");
    EXPECT_EQ(entries[14].id, globals.front()->midiValue()->id());
    testing::settle();
}

// path → parameter → path, one row per kind of owner: the walk's path leads through the index
// to the value object it names, and that object's entry gives the same path back.
TEST(ProjectIndexEntriesTest, PathsLeadToTheirParametersAndBack) {
    auto gain = testing::floatNamed("gain");
    auto bypass = Parameter::makeBool("bypass", false);
    auto mode = Parameter::makeSelect("mode", 1, {"A", "B", "C"});
    auto level = testing::floatNamed("level");
    auto radius = testing::floatNamed("radius");
    auto tint = Parameter::makeColor("tint", {1, 0, 0, 1});
    auto chain = Chain::create();
    auto macro = ChainMacro::create("Size");
    chain->macros = Chain::MacroList{macro};
    auto grade =
        testing::slotWith(ISFRenderWrapper::Kind::isf, "Grade", {gain, bypass, mode, testing::floatNamed("lift")});
    chain->videoEffects = Chain::EffectList{
        grade,
        testing::slotWith(ISFRenderWrapper::Kind::gpuEffect, "Plug", {},
                          VideoEffectIndexEntries::NativeEffect{{tint}, true})};
    chain->preFeedback = Chain::EffectList{testing::slotWith(ISFRenderWrapper::Kind::isf, "Key", {level})};
    chain->postFeedback = Chain::EffectList{testing::slotWith(ISFRenderWrapper::Kind::isf, "Blur", {radius})};
    auto track = Track::create();
    track->name = std::string("Lights");
    track->setModules({Chain::create(), chain});
    track->setEnabledMacroCount(1);
    track->macros()[0]->name = std::string("Drive");
    auto lift = testing::floatNamed("lift");
    track->setLockedPreEffects({testing::slotWith(ISFRenderWrapper::Kind::isf, "Key", {lift})});
    auto project = Project::create();
    project->tracks = std::vector<std::shared_ptr<Track>>{track};
    testing::settle();

    const ColorValue& colour = *tint->value.get<ColorValue>();
    struct Row {
        std::string path;
        UUID valueId;
    };
    const Row rows[] = {
        {join({"Lights", "Fader"}), track->fader()->id()},
        {join({"Lights", "Mute"}), track->isMuted()->id()},
        {join({"Lights", "Feedback"}), track->feedback()->dryWet()->id()},
        {join({"Lights", "Drive"}), track->macros()[0]->value()->id()},
        {join({"Lights", "Master Pre-FX", "Key", "lift"}), lift->value.get<FloatValue>()->id()},
        {join({"Lights", "Chain 2", "Trigger"}), chain->trigger->id()},
        {join({"Lights", "Chain 2", "Size"}), macro->value.get()->id()},
        {join({"Lights", "Chain 2", "Grade", "gain"}), gain->value.get<FloatValue>()->id()},
        {join({"Lights", "Chain 2", "Grade", "bypass"}), bypass->value.get<BoolValue>()->id()},
        {join({"Lights", "Chain 2", "Grade", "mode"}), mode->value.get<SelectValue>()->id()},
        {join({"Lights", "Chain 2", "Plug", "tint", "S"}), colour.s()->id()},
        {join({"Lights", "Chain 2", "Grade", "Dry/Wet"}), grade->mixer()->dryWet()->id()},
        {join({"Lights", "Chain 2 Pre", "Key", "level"}), level->value.get<FloatValue>()->id()},
        {join({"Lights", "Chain 2 Post", "Blur", "radius"}), radius->value.get<FloatValue>()->id()},
        {"Global Mod 2 MIDI", project->modSources().globals()[1]->midiValue()->id()},
    };

    std::vector<ParameterIndexEntry> walk = ProjectIndexEntries::entries(*project);
    ProjectParameterIndex index = ProjectParameterIndex::init(*project);
    ASSERT_EQ(index.entries.size(), walk.size());
    for (const Row& row : rows) {
        std::vector<const ParameterIndexEntry*> named;
        for (const ParameterIndexEntry& entry : walk)
            if (entry.path == row.path) named.push_back(&entry);
        ASSERT_EQ(named.size(), 1u) << row.path;
        EXPECT_EQ(named.front()->id, row.valueId) << row.path;
        const ParameterIndexEntry* found = index.find(row.valueId);
        ASSERT_TRUE(found) << row.path;
        EXPECT_EQ(found->path, row.path);
    }
    // Every entry of the walk is found under its own id with its own path.
    for (const ParameterIndexEntry& entry : walk) {
        const ParameterIndexEntry* found = index.find(entry.id);
        ASSERT_TRUE(found) << entry.path;
        EXPECT_EQ(found->path, entry.path);
    }
    // The entry works the parameter it names.
    index.find(gain->value.get<FloatValue>()->id())->writeManualValue(0.8f);
    EXPECT_FLOAT_EQ(gain->value.get<FloatValue>()->inputValue(), 0.8f);
    testing::settle();
}

TEST(ProjectIndexEntriesTest, FirstEntryOfAnIdWins) {
    auto shared = FloatValue::create(0);
    auto index = ProjectParameterIndex::build(
        {ParameterIndexEntry::initFloat(shared, "First"), ParameterIndexEntry::initFloat(shared, "Second")});
    ASSERT_EQ(index.entries.size(), 1u);
    EXPECT_EQ(index.find(shared->id())->path, "First");
    EXPECT_EQ(index.find(UUID::random()), nullptr);
    EXPECT_TRUE(ProjectParameterIndex::empty().entries.empty());
}

TEST(ProjectIndexEntriesTest, AnOlderCopyKeepsFindingRemovedParameters) {
    auto project = Project::create();
    auto track = Track::create();
    track->name = std::string("A");
    project->tracks = std::vector<std::shared_ptr<Track>>{track};
    auto before = ProjectIndexEntries::buildIndex(*project);
    EXPECT_TRUE(before.find(track->fader()->id()));
    project->tracks = std::vector<std::shared_ptr<Track>>{};
    auto after = ProjectIndexEntries::buildIndex(*project);
    EXPECT_FALSE(after.find(track->fader()->id()));
    EXPECT_TRUE(before.find(track->fader()->id()));
    testing::settle();
}

std::shared_ptr<Parameter> mappedToLane(std::shared_ptr<Parameter> parameter, std::optional<UUID> lane) {
    ParameterSourceData mapping(ParameterSource::timeline, 0, std::nullopt, lane);
    if (auto* number = parameter->value.get<FloatValue>()) number->setMap(mapping);
    if (auto* flag = parameter->value.get<BoolValue>()) flag->setMap(mapping);
    if (auto* colour = parameter->value.get<ColorValue>()) colour->h()->setMap(mapping);
    return parameter;
}

TEST(ProjectIndexEntriesTest, TimelineLanesInUseBySlotParameters) {
    UUID lane = UUID::random();
    UUID other = UUID::random();
    UUID onColour = UUID::random();
    auto chain = Chain::create();
    chain->videoEffects = Chain::EffectList{testing::slotWith(
        ISFRenderWrapper::Kind::isf, "FX",
        {mappedToLane(testing::floatNamed("a"), lane), mappedToLane(testing::floatNamed("b"), lane),
         mappedToLane(Parameter::makeBool("c", false), other), mappedToLane(testing::floatNamed("d"), std::nullopt),
         mappedToLane(Parameter::makeColor("e", {1, 0, 0, 1}), onColour)})};
    auto track = Track::create();
    track->setModules({chain});
    auto project = Project::create();
    EXPECT_TRUE(ProjectIndexEntries::timelineLaneIdsInUse(*project).empty());
    project->tracks = std::vector<std::shared_ptr<Track>>{track};
    testing::settle();
    EXPECT_EQ(ProjectIndexEntries::timelineLaneIdsInUse(*project), (std::unordered_set<UUID>{lane, other}));
}

// The walk runs on the main thread: it reads the slots' published renderers, never the render-side
// copies that the render-write thread replaces.
TEST(ProjectIndexEntriesTest, TimelineLanesFollowThePublishedRendererNotTheRenderCopy) {
    UUID first = UUID::random(), second = UUID::random();
    auto rendererOn = [](UUID lane) {
        return testing::slotWith(ISFRenderWrapper::Kind::isf, "FX", {mappedToLane(testing::floatNamed("a"), lane)})
            ->renderer.get();
    };
    auto slot = testing::slotWith(ISFRenderWrapper::Kind::isf, "FX", {});
    slot->renderer = rendererOn(first);
    auto chain = Chain::create();
    chain->videoEffects = Chain::EffectList{slot};
    auto track = Track::create();
    track->setModules({chain});
    auto project = Project::create();
    project->tracks = std::vector<std::shared_ptr<Track>>{track};
    testing::settle();
    EXPECT_EQ(ProjectIndexEntries::timelineLaneIdsInUse(*project), (std::unordered_set<UUID>{first}));
    {
        testing::HeldFrame frame;  // the render side has not taken the new renderer yet
        slot->renderer = rendererOn(second);
        EXPECT_EQ(ProjectIndexEntries::timelineLaneIdsInUse(*project), (std::unordered_set<UUID>{second}));
    }
    // While the render-write thread installs its copy.
    slot->renderer = rendererOn(first);
    EXPECT_EQ(ProjectIndexEntries::timelineLaneIdsInUse(*project), (std::unordered_set<UUID>{first}));
    testing::settle();
}

TEST(ProjectIndexEntriesTest, TheProjectRefreshesItsIndexFromAWalk) {
    auto project = Project::create();
    EXPECT_TRUE(project->parameterIndex.entries.empty());
    auto track = Track::create();
    project->tracks = std::vector<std::shared_ptr<Track>>{track};
    EXPECT_FALSE(project->parameterIndex.find(track->fader()->id()));
    project->refreshParameterIndex();
    ASSERT_TRUE(project->parameterIndex.find(track->fader()->id()));
    EXPECT_EQ(project->parameterIndex.find(track->fader()->id())->floatValue, track->fader());
    testing::settle();
}

}  // namespace
}  // namespace quillora
