#include "model/values/playlists/PlaylistCrossfader.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora {
namespace {

// Images are named handles; the blend records what it was asked to draw.
using Image = std::shared_ptr<std::string>;
using Fade = PlaylistCrossfade<Image>;

Image image(std::string name) { return std::make_shared<std::string>(std::move(name)); }

struct BlendLog {
    int calls = 0;
    float lastAmount = -1;
    ISFMixer::BlendMode lastMode = ISFMixer::BlendMode::max;
    Fade::Blend blend() {
        return [this](ISFMixer& mixer, float amount, const Image& current, const Image& source) {
            ++calls;
            lastAmount = amount;
            lastMode = mixer.blendMode.get();
            return image(*source + ">" + *current);
        };
    }
};

// Frames at index 1 after one at index 0 until the fade ends; the count of frames at index 1.
int framesToFinish(float duration) {
    Fade fade;
    fade.updateFrameValues(true, -1);
    fade.setDuration(duration);
    BlendLog log;
    Image a = image("a"), b = image("b");
    fade.renderFrame(0, a, nullptr, log.blend());
    int frames = 0;
    do {
        ++frames;
        fade.renderFrame(1, b, nullptr, log.blend());
    } while (fade.isActive() && frames < 1000);
    return frames;
}

TEST(PlaylistCrossfaderTest, AFadeLastsItsDurationInFramesAtSixty) {
    struct Case {
        float duration;
        int frames;
    };
    for (Case c : {Case{0.5f, 30}, Case{1.0f, 61}, Case{2.0f, 121}, Case{0.25f, 15}, Case{0.0f, 1}, Case{-3.0f, 1}})
        EXPECT_EQ(framesToFinish(c.duration), c.frames) << c.duration;
}

TEST(PlaylistCrossfaderTest, BlendsFromTheFrozenImageAndDropsTheMixerAtTheEnd) {
    Fade fade;
    fade.updateFrameValues(true, -1);
    fade.setCurve(SlotEasing::linear);
    BlendLog log;
    Image a = image("a"), b = image("b");
    EXPECT_EQ(fade.renderFrame(3, a, nullptr, log.blend()), a);  // first frame: no fade
    Image shown = fade.renderFrame(4, b, nullptr, log.blend());
    EXPECT_EQ(*shown, "b>b");  // the frame that changes index freezes what it is handed
    EXPECT_NEAR(log.lastAmount, 1.0f / 30.0f, 1e-6);
    EXPECT_EQ(log.lastMode, ISFMixer::BlendMode::mixBO);
    ASSERT_NE(fade.mixer(), nullptr);

    // A live outgoing image wins over the frozen one; a new mode is taken up mid-fade.
    fade.setBlendMode(ISFMixer::BlendMode::add);
    fade.updateFrameValues(true, -1);
    EXPECT_EQ(*fade.renderFrame(4, b, image("live"), log.blend()), "live>b");
    EXPECT_EQ(log.lastMode, ISFMixer::BlendMode::add);

    // The select's index names the mode while it lies inside the offered list.
    const auto& offered = ISFMixer::selectableBlendModes();
    fade.updateFrameValues(true, 2);
    fade.renderFrame(4, b, nullptr, log.blend());
    EXPECT_EQ(log.lastMode, offered[2]);
    fade.updateFrameValues(true, static_cast<int64_t>(offered.size()));
    fade.renderFrame(4, b, nullptr, log.blend());
    EXPECT_EQ(log.lastMode, ISFMixer::BlendMode::add);

    while (fade.isActive()) fade.renderFrame(4, b, nullptr, log.blend());
    EXPECT_EQ(fade.mixer(), nullptr);
    EXPECT_EQ(fade.renderFrame(4, b, nullptr, log.blend()), b);
}

TEST(PlaylistCrossfaderTest, DisabledOrWithoutImagesItShowsWhatItIsHanded) {
    BlendLog log;
    Image a = image("a"), b = image("b");
    {
        Fade fade;
        for (int64_t index : {0, 1, 2}) EXPECT_EQ(fade.renderFrame(index, a, nullptr, log.blend()), a);
        fade.updateFrameValues(true, -1);
        EXPECT_EQ(fade.renderFrame(5, a, nullptr, log.blend()), a);  // no index known yet
        EXPECT_FALSE(fade.isActive());
        fade.renderFrame(6, b, nullptr, log.blend());
        EXPECT_TRUE(fade.isActive());
        fade.updateFrameValues(false, -1);
        EXPECT_EQ(fade.renderFrame(7, a, nullptr, log.blend()), a);
        EXPECT_FALSE(fade.isActive());
        EXPECT_EQ(fade.mixer(), nullptr);
    }
    {
        // The index changes on a frame with no image at all: nothing is frozen, nothing shown,
        // and later frames show their own images without blending.
        Fade fade;
        fade.updateFrameValues(true, -1);
        fade.renderFrame(0, a, nullptr, log.blend());
        int before = log.calls;
        EXPECT_EQ(fade.renderFrame(1, nullptr, nullptr, log.blend()), nullptr);
        EXPECT_EQ(fade.renderFrame(1, b, nullptr, log.blend()), b);
        EXPECT_TRUE(fade.isActive());
        EXPECT_EQ(fade.progress(), 0.0f);
        EXPECT_EQ(log.calls, before);
    }
}

}  // namespace
}  // namespace quillora
