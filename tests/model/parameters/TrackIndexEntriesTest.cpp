#include "model/parameters/TrackIndexEntries.h"

#include <gtest/gtest.h>

#include "model/chain/Chain.h"
#include "model/modulation/TrackMacro.h"
#include "model/track/ISFFeedback.h"
#include "model/track/Track.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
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
    // Each track-level slot: its parameter, then its blend stage's Dry/Wet and Black Out.
    ASSERT_EQ(paths.size(), 14u + 1 + 4 + 4 + 3 * 3);
    EXPECT_EQ(paths[14], join({"Lights", "Fader"}));
    EXPECT_NE(entries[14].id, entries[0].id);
    EXPECT_EQ(paths[15], join({"Lights", "Chain 1", "Trigger"}));
    EXPECT_EQ(paths[19], join({"Lights", "Chain 2", "Trigger"}));
    EXPECT_EQ(paths[23], join({"Lights", "Master FX", "Grade", "gain"}));
    EXPECT_EQ(paths[24], join({"Lights", "Master FX", "Grade", "Dry/Wet"}));
    EXPECT_EQ(paths[26], paths[23]);
    EXPECT_NE(entries[26].id, entries[23].id);
    EXPECT_EQ(paths[29], join({"Lights", "Master Pre-FX", "Key", "level"}));
    EXPECT_EQ(paths.back(), join({"Lights", "Master Pre-FX", "Key", "Black Out"}));
    testing::settle();
}

// A real track as the walk reads it: every head entry names the track's own value object, in
// the fixed order, and the owned lists follow (chains, then post slots, then pre slots).
TEST(TrackIndexEntriesTest, ARealTrackListsItsOwnValuesInOrder) {
    auto gain = testing::floatNamed("gain");
    auto level = testing::floatNamed("level");
    auto track = Track::create();
    track->name = std::string("Lights");
    track->setModules({Chain::create(), Chain::create()});
    track->setEnabledMacroCount(2);
    track->macros()[1]->name = std::string("Fader");
    track->setLockedPreEffects({testing::slotWith(ISFRenderWrapper::Kind::isf, "Key", {level})});
    track->setLockedEffects({testing::slotWith(ISFRenderWrapper::Kind::isf, "Grade", {gain})});

    struct Row {
        std::string label;
        UUID id;
        bool isFloat;
    };
    const Row head[] = {
        {"Fader", track->fader()->id(), true},
        {"Crossfade", track->crossfadeEnabled()->id(), false},
        {"Pre-FX", track->isPreFXEnabled()->id(), false},
        {"Post-FX", track->isPostFXEnabled()->id(), false},
        {"Next", track->nextTrigger()->id(), false},
        {"Prev", track->prevTrigger()->id(), false},
        {"Random", track->randomTrigger()->id(), false},
        {"Eject", track->ejectTrigger()->id(), false},
        {"Mute", track->isMuted()->id(), false},
        {"Solo", track->isSoloed()->id(), false},
        {"Cue", track->cueTrigger()->id(), false},
        {"Chain Select", track->chainSelect()->id(), true},
        {"Fade Time", track->crossfadeDurationInput()->id(), true},
        {"Feedback", track->feedback()->dryWet()->id(), true},
        {"Track Macro 1", track->macros()[0]->value()->id(), true},
        {"Fader", track->macros()[1]->value()->id(), true},
    };
    auto entries = TrackIndexEntries::entries(*track, "");
    ASSERT_GT(entries.size(), std::size(head) + 2);
    for (size_t i = 0; i < std::size(head); ++i) {
        EXPECT_EQ(entries[i].path, join({"Lights", head[i].label})) << i;
        EXPECT_EQ(entries[i].id, head[i].id) << entries[i].path;
        EXPECT_EQ(entries[i].floatValue != nullptr, head[i].isFloat) << entries[i].path;
    }
    EXPECT_NE(entries[15].id, entries[0].id);

    // Chain 1's entries, then chain 2's, fill the span up to the two track-level slots (each
    // its parameter and its blend stage's two).
    const size_t slots = entries.size() - 6;
    size_t i = std::size(head);
    const std::string chain1 = join({"Lights", "Chain 1"});
    const std::string chain2 = join({"Lights", "Chain 2"});
    ASSERT_EQ(entries[i].path.rfind(chain1, 0), 0u) << entries[i].path;
    while (i < slots && entries[i].path.rfind(chain1, 0) == 0) ++i;
    ASSERT_LT(i, slots);
    while (i < slots && entries[i].path.rfind(chain2, 0) == 0) ++i;
    EXPECT_EQ(i, slots) << entries[i].path;
    EXPECT_EQ(entries[slots].path, join({"Lights", "Master FX", "Grade", "gain"}));
    EXPECT_EQ(entries[slots].id, gain->value.get<FloatValue>()->id());
    EXPECT_EQ(entries[slots + 3].path, join({"Lights", "Master Pre-FX", "Key", "level"}));
    EXPECT_EQ(entries[slots + 3].id, level->value.get<FloatValue>()->id());
    EXPECT_EQ(entries.back().path, join({"Lights", "Master Pre-FX", "Key", "Black Out"}));

    // A rename shows at the next walk under the same identifiers; a prefix goes before the name.
    track->name = std::string("Beams");
    auto renamed = TrackIndexEntries::entries(*track, "P");
    ASSERT_EQ(renamed.size(), entries.size());
    EXPECT_EQ(renamed.front().path, join({"P", "Beams", "Fader"}));
    EXPECT_EQ(renamed[13].path, join({"P", "Beams", "Feedback"}));
    for (size_t k = 0; k < entries.size(); ++k) EXPECT_EQ(renamed[k].id, entries[k].id) << renamed[k].path;
    testing::settle();
}

}  // namespace
}  // namespace quillora
