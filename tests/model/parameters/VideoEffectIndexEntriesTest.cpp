#include "model/parameters/VideoEffectIndexEntries.h"

#include <gtest/gtest.h>

#include "model/chain/Chain.h"
#include "model/track/ISFMixer.h"
#include "model/values/ColorValue.h"
#include "model/values/playlists/ImageSelectValue.h"
#include "model/values/playlists/ImageSourceWrapper.h"
#include "model/values/TextureValue.h"
#include "tests/model/parameters/FakeIndexedRenderer.h"
#include "tests/model/parameters/IndexFieldFill.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::join;
using testing::pathsOf;
using Slot = VideoEffectIndexEntries::Slot;

Slot slotNamed(std::string name) {
    Slot slot;
    slot.name = std::move(name);
    slot.mixerDryWet = FloatValue::create(1);
    slot.mixerBlackOut = BoolValue::create(false);
    return slot;
}

VideoEffectIndexEntries::Playlist playlist(size_t sources) {
    VideoEffectIndexEntries::Playlist list{
        BoolValue::create(false), BoolValue::create(false), BoolValue::create(false), BoolValue::create(false), {}};
    for (size_t i = 0; i < sources; ++i) list.sourceTriggers.push_back(BoolValue::create(false));
    return list;
}

TEST(VideoEffectIndexEntriesTest, AnEmptySlotListsItsBlendStage) {
    EXPECT_EQ(pathsOf(VideoEffectIndexEntries::slotEntries(slotNamed("Blur"), "")),
              (std::vector<std::string>{join({"Blur", "Dry/Wet"}), join({"Blur", "Black Out"})}));
    EXPECT_EQ(pathsOf(VideoEffectIndexEntries::slotEntries(slotNamed("Blur"), "T")).front(),
              join({"T", "Blur", "Dry/Wet"}));
}

TEST(VideoEffectIndexEntriesTest, SceneParametersOfMappableKindsOnly) {
    Slot slot = slotNamed("FX");
    auto hidden = testing::floatNamed("amount");
    hidden->hidden = true;
    slot.sceneParameters = {Parameter::makeColor("tint", {1, 0, 0, 1}), hidden, Parameter::makeTexture("mask"),
                            Parameter::makeBool("on", true), Parameter::makeSelect("mode", 0, {"A"})};
    EXPECT_EQ(pathsOf(VideoEffectIndexEntries::slotEntries(slot, "")),
              (std::vector<std::string>{join({"FX", "amount"}), join({"FX", "on"}), join({"FX", "mode"}),
                                        join({"FX", "Dry/Wet"}), join({"FX", "Black Out"})}));
    testing::settle();
}

TEST(VideoEffectIndexEntriesTest, FeedbackMixAndBlendStageShareAPath) {
    Slot slot = slotNamed("FB");
    slot.sceneParameters = {testing::floatNamed("decay")};
    slot.renderer = VideoEffectIndexEntries::Feedback{FloatValue::create(0.5f)};
    auto entries = VideoEffectIndexEntries::slotEntries(slot, "");
    EXPECT_EQ(pathsOf(entries), (std::vector<std::string>{join({"FB", "decay"}), join({"FB", "Dry/Wet"}),
                                                          join({"FB", "Dry/Wet"}), join({"FB", "Black Out"})}));
    EXPECT_NE(entries[1].id, entries[2].id);
}

TEST(VideoEffectIndexEntriesTest, MediaPlaylistsListTheirControlsAndSources) {
    Slot gif = slotNamed("G");
    gif.renderer = VideoEffectIndexEntries::Gif{FloatValue::create(1), FloatValue::create(0), playlist(3)};
    EXPECT_EQ(
        pathsOf(VideoEffectIndexEntries::slotEntries(gif, "")),
        (std::vector<std::string>{join({"G", "Speed"}), join({"G", "Time"}), join({"G", "Next"}), join({"G", "Prev"}),
                                  join({"G", "Random"}), join({"G", "Source 1"}), join({"G", "Source 2"}),
                                  join({"G", "Source 3"}), join({"G", "Dry/Wet"}), join({"G", "Black Out"})}));
    Slot video = slotNamed("V");
    video.renderer = VideoEffectIndexEntries::Video{FloatValue::create(0), FloatValue::create(0), FloatValue::create(0),
                                                    FloatValue::create(1), FloatValue::create(1), playlist(0)};
    auto paths = pathsOf(VideoEffectIndexEntries::slotEntries(video, ""));
    ASSERT_EQ(paths.size(), 9u + 2u);
    EXPECT_EQ(paths[5], join({"V", "Play"}));
    EXPECT_EQ(paths[8], join({"V", "Random"}));
}

TEST(VideoEffectIndexEntriesTest, PlaylistValuesGiveTheirTriggers) {
    auto images = ImageSelectValue::create({});
    auto playlist = VideoEffectIndexEntries::playlistOf(*images);
    EXPECT_EQ(playlist.nextTrigger, images->nextTrigger());
    EXPECT_FALSE(playlist.playTrigger);
    EXPECT_TRUE(playlist.sourceTriggers.empty());
    testing::settle();
}

TEST(VideoEffectIndexEntriesTest, NativeEffectsSplitOnlyPluginComponents) {
    auto colour = Parameter::makeColor("T", {1, 1, 1, 1});
    auto amount = testing::floatNamed("A");
    auto text = Parameter::makeTexture("X");
    VideoEffectIndexEntries::NativeEffect native{{colour, text, amount}, false};
    EXPECT_EQ(pathsOf(VideoEffectIndexEntries::nativeEffectEntries(native, "P")),
              (std::vector<std::string>{join({"P", "A"})}));
    native.isPlugin = true;
    EXPECT_EQ(pathsOf(VideoEffectIndexEntries::nativeEffectEntries(native, "P")),
              (std::vector<std::string>{join({"P", "T", "H"}), join({"P", "T", "S"}), join({"P", "T", "V"}),
                                        join({"P", "A"})}));
    EXPECT_TRUE(VideoEffectIndexEntries::nativeEffectEntries({}, "P").empty());
    testing::settle();
}

TEST(VideoEffectIndexEntriesTest, RealSlotsReadTheirRendererAndNesting) {
    auto inner = testing::slotWith(ISFRenderWrapper::Kind::isf, "Inner", {testing::floatNamed("gain")},
                                   VideoEffectIndexEntries::Feedback{FloatValue::create(0)});
    auto outer = VideoEffect::createEffect(ISFRenderWrapper::effect(inner));
    outer->nameOverride = std::string("Outer");
    // A nested slot lends only its scene parameters; the blend stage is the outer slot's.
    auto outerEntries = VideoEffectIndexEntries::entries(*outer, "");
    EXPECT_EQ(pathsOf(outerEntries), (std::vector<std::string>{join({"Outer", "gain"}), join({"Outer", "Dry/Wet"}),
                                                               join({"Outer", "Black Out"})}));
    ASSERT_EQ(outerEntries.size(), 3u);
    EXPECT_EQ(outerEntries[1].id, outer->mixer()->dryWet()->id());
    EXPECT_EQ(outerEntries[2].id, outer->mixer()->blackOut()->id());
    auto plain = testing::slotWith(ISFRenderWrapper::Kind::isf, "Blur", {testing::floatNamed("radius")});
    auto nested = Chain::createWithEffects({plain});
    auto holder = VideoEffect::createEffect(ISFRenderWrapper::chain(nested));
    holder->nameOverride = std::string("Group");
    auto paths = pathsOf(VideoEffectIndexEntries::entries(*holder, "T"));
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front(), join({"T", "Group", "Trigger"}));
    EXPECT_NE(std::find(paths.begin(), paths.end(), join({"T", "Group", "Blur", "radius"})), paths.end());
    // The holder's own blend stage comes after everything its chain lists.
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(paths.end() - 2, paths.end()),
              (std::vector<std::string>{join({"T", "Group", "Dry/Wet"}), join({"T", "Group", "Black Out"})}));
    testing::settle();
}

TEST(VideoEffectIndexEntriesTest, ASlotsBlendStageEntriesWorkItsMixer) {
    auto slot = VideoEffect::createLayer(ISFRenderWrapper());
    slot->nameOverride = std::string("Layer");
    const ISFMixer& mixer = *slot->mixer();
    auto entries = VideoEffectIndexEntries::entries(*slot, "Deck");
    ASSERT_EQ(pathsOf(entries),
              (std::vector<std::string>{join({"Deck", "Layer", "Dry/Wet"}), join({"Deck", "Layer", "Black Out"})}));
    EXPECT_EQ(entries[0].floatValue, mixer.dryWet());
    EXPECT_EQ(entries[1].id, mixer.blackOut()->id());
    EXPECT_FALSE(entries[1].floatValue);

    entries[0].writeManualValue(0.25f);
    EXPECT_FLOAT_EQ(mixer.dryWet()->inputValue(), 0.25f);
    testing::settle();
}

}  // namespace
}  // namespace quillora
