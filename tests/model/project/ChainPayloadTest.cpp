#include "model/project/ChainPayload.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "model/chain/Chain.h"
#include "model/track/VideoEffect.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/uuid/UUID.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

std::string storedChain(int nesting) {
    auto chain = Chain::create();
    chain->name = "Inner";
    for (int level = 0; level < nesting; ++level)
        chain = Chain::createWithEffects({VideoEffect::createEffect(ISFRenderWrapper::chain(chain))});
    return encodeToJSON(*chain).dump();
}

TEST(ChainPayloadTest, PayloadsAreBoundedInSizeAndNesting) {
    std::string plain = storedChain(2);
    auto chain = ChainPayload::decode(plain);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->videoEffects->size(), 1u);

    // Whitespace keeps it valid JSON, well under the document cap, but over the payload cap.
    std::string padded = plain + std::string(limits::maximumChainPayloadBytes, ' ');
    EXPECT_THROW(ChainPayload::decode(padded), DecodingError);
    EXPECT_EQ(ChainPayload::decodeOrNone(padded), nullptr);

    // The writer refuses such a chain, so the deep payload is built as text, each level with an
    // id of its own.
    nlohmann::json level = nlohmann::json::parse(storedChain(1));
    nlohmann::json deepest = level["video_effects"][0]["renderer"]["chain"]["_0"];
    for (int depth = 0; depth < limits::maximumChainNesting + 2; ++depth) {
        nlohmann::json outer = level;
        outer["id"] = UUID::random().uuidString();
        outer["video_effects"][0]["renderer"]["chain"]["_0"] = deepest;
        deepest = outer;
    }
    std::string deep = deepest.dump();
    nlohmann::json shallow = level;
    shallow["id"] = UUID::random().uuidString();
    EXPECT_TRUE(ChainPayload::decode(shallow.dump())) << "the built form reads at a small depth";
    // The levels past the cap are dropped (with their slot); the rest of the chain reads.
    std::shared_ptr<Chain> read = ChainPayload::decode(deep);
    ASSERT_TRUE(read);
    int levels = 0;
    for (std::shared_ptr<Chain> walk = read; walk && !walk->videoEffects->empty(); ++levels)
        walk = walk->videoEffects->front()->renderer->nestedChain();
    EXPECT_LE(levels, limits::maximumChainNesting);
    EXPECT_GT(levels, 0);
    EXPECT_EQ(ChainPayload::decodeOrNone("{\"name\": 3"), nullptr) << "garbage";
    testing::settle();
}

}  // namespace
}  // namespace quillora
