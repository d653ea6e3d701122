#include "model/track/Track.h"

#include <gtest/gtest.h>

#include "model/chain/Chain.h"
#include "model/values/FloatValue.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

TEST(TrackTest, ActiveChainFollowsTheRenderSideIndex) {
    auto track = Track::create();
    auto first = std::make_shared<Chain>();
    auto second = std::make_shared<Chain>();
    track->setModules({first, second});
    track->setActiveChainIndex(1);
    testing::settle();
    EXPECT_EQ(track->activeChain(), second.get());
    for (int outside : {2, -1}) {
        track->setActiveChainIndex(outside);
        testing::settle();
        EXPECT_EQ(track->activeChain(), nullptr) << outside;
    }
    EXPECT_FLOAT_EQ(track->fader()->inputValue(), 1.0f);
}

}  // namespace
}  // namespace quillora
