#include "model/parameters/TrackIndexEntries.h"

#include <gtest/gtest.h>

#include "model/chain/Chain.h"
#include "model/modulation/TrackMacro.h"
#include "model/track/Track.h"
#include "tests/model/parameters/FakeIndexedRenderer.h"
#include "tests/model/parameters/IndexFieldFill.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::join;
using testing::pathsOf;

TEST(TrackIndexEntriesTest, HeadMacrosChainsThenTrackLevelSlots) {
    auto track = testing::filled(TrackIndexEntries::fieldsLayout());
    track.name = "Lights";
    auto head = pathsOf(TrackIndexEntries::entries(track, ""));
    ASSERT_EQ(head.size(), 14u);
    EXPECT_EQ(head.front(), join({"Lights", "Fader"}));
    EXPECT_EQ(head.back(), join({"Lights", "Feedback"}));
    EXPECT_EQ(pathsOf(TrackIndexEntries::entries(track, "P")).front(), join({"P", "Lights", "Fader"}));

    track.macros = {{"Fader", FloatValue::create(0)}};
    track.modules = {Chain::create(), Chain::create()};
    track.lockedPreEffects = {testing::slotWith(ISFRenderWrapper::Kind::isf, "Key", {testing::floatNamed("level")})};
    track.lockedEffects = {testing::slotWith(ISFRenderWrapper::Kind::isf, "Grade", {testing::floatNamed("gain")}),
                           testing::slotWith(ISFRenderWrapper::Kind::isf, "Grade", {testing::floatNamed("gain")})};
    auto entries = TrackIndexEntries::entries(track, "");
    auto paths = pathsOf(entries);
    ASSERT_EQ(paths.size(), 14u + 1 + 4 + 4 + 3);
    EXPECT_EQ(paths[14], join({"Lights", "Fader"}));
    EXPECT_NE(entries[14].id, entries[0].id);
    EXPECT_EQ(paths[15], join({"Lights", "Chain 1", "Trigger"}));
    EXPECT_EQ(paths[19], join({"Lights", "Chain 2", "Trigger"}));
    EXPECT_EQ(paths[23], join({"Lights", "Master FX", "Grade", "gain"}));
    EXPECT_EQ(paths[24], paths[23]);
    EXPECT_NE(entries[24].id, entries[23].id);
    EXPECT_EQ(paths[25], join({"Lights", "Master Pre-FX", "Key", "level"}));
    testing::settle();
}

TEST(TrackIndexEntriesTest, ARealTrackListsWhatItHolds) {
    auto track = Track::create();
    track->name = std::string("Lights");
    track->setModules({Chain::create()});
    track->setEnabledMacroCount(2);
    track->macros()[1]->name = std::string("Drive");
    auto entries = TrackIndexEntries::entries(*track, "");
    auto paths = pathsOf(entries);
    ASSERT_GE(paths.size(), 4u);
    EXPECT_EQ(paths[0], join({"Lights", "Fader"}));
    EXPECT_EQ(paths[1], join({"Lights", "Track Macro 1"}));
    EXPECT_EQ(paths[2], join({"Lights", "Drive"}));
    EXPECT_EQ(entries[2].id, track->macros()[1]->value()->id());
    EXPECT_EQ(paths[3], join({"Lights", "Chain 1", "Trigger"}));
    testing::settle();
}

}  // namespace
}  // namespace quillora
