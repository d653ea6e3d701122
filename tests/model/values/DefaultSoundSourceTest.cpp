#include "model/values/DefaultSoundSource.h"

#include <gtest/gtest.h>

#include "platform/defaults/UserDefaults.h"
#include "platform/files/TemporaryFolder.h"

namespace quillora {
namespace {

class DefaultSoundSourceTest : public ::testing::Test {
protected:
    TemporaryFolder folder = TemporaryFolder::make("sound-source-test").take();
    UserDefaults defaults{"test", folder.path()};
};

TEST_F(DefaultSoundSourceTest, StartsOnChannelZeroWhenNeverSet) {
    ParameterSourceData mapping = defaultSoundSource(defaults);
    EXPECT_EQ(mapping.source, ParameterSource::sound);
    EXPECT_EQ(rawValue(mapping.source), "sound");
    EXPECT_EQ(mapping.channel, 0);
    EXPECT_EQ(mapping.name, menuTitle(ParameterSource::sound) + " 0");
    EXPECT_EQ(mapping.channelName, "Channel 0");
    EXPECT_FALSE(mapping.displayValue);
    EXPECT_TRUE(mapping.mappingEnabled);
    EXPECT_FALSE(mapping.oscAddress || mapping.timelineLaneId || mapping.artnetColor || mapping.attenuatorSource);
    EXPECT_EQ(mapping.attenuatorChannel, 0);
    EXPECT_FALSE(mapping.attenuatorEnabled);
}

TEST_F(DefaultSoundSourceTest, UsesTheLastChosenChannelAsStored) {
    defaults.setInteger("soundMapping.lastChannel", 7);
    ParameterSourceData mapping = defaultSoundSource(defaults);
    EXPECT_EQ(mapping.channel, 7);
    EXPECT_EQ(mapping.channelName, "Channel 7");
    EXPECT_TRUE(mapping.name.ends_with(" 7"));
    defaults.setInteger("soundMapping.lastChannel", 4000);  // no range check
    EXPECT_EQ(defaultSoundSource(defaults).channel, 4000);
    EXPECT_NE(defaultSoundSource(defaults).id, defaultSoundSource(defaults).id);
}

}  // namespace
}  // namespace quillora
