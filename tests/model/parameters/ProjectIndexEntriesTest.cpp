#include "model/parameters/ProjectIndexEntries.h"

#include <gtest/gtest.h>

#include "model/chain/Chain.h"
#include "model/modulation/ProjectParameterIndex.h"
#include "model/parameters/ParameterIndexable.h"
#include "model/project/Project.h"
#include "model/track/Track.h"
#include "model/values/ColorValue.h"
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
    std::vector<std::string> head(paths.begin(), paths.begin() + 19);
    EXPECT_EQ(head, (std::vector<std::string>{
                        join({"Lights", "Fader"}), join({"Lights", "Fader"}), join({"Master", "Fader"}),
                        "Master Output", "Global Time (BPM)", "Global Mod 1 MIDI", "Global Mod 2 MIDI", "Snapshot 1",
                        "Snapshot 3", "Scene Next", "Scene Prev", "Scene Random", "Scene Select", "Eject All",
                        "Timeline Play", "Timeline Stop", "Timeline Record", "Scene 1 (Intro)", "Scene 2 (Drop)"}));
    EXPECT_EQ(paths[19], join({"Synth", "OSC A", "Enabled"}));
    EXPECT_EQ(paths.size(), 19u + 52 + 2);
    EXPECT_EQ(paths[paths.size() - 2], join({"Sound", "Level"}));
    EXPECT_EQ(paths.back(), join({"World", "Level"}));
    testing::settle();
}

TEST(ProjectIndexEntriesTest, AnEmptyProjectListsOnlyWhatItHas) {
    auto project = Project::create();
    EXPECT_TRUE(ProjectIndexEntries::entries(*project).empty());
    auto track = Track::create();
    track->name = std::string("A");
    project->tracks = std::vector<std::shared_ptr<Track>>{track};
    EXPECT_EQ(pathsOf(ProjectIndexEntries::entries(*project)), (std::vector<std::string>{join({"A", "Fader"})}));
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
