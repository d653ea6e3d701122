#include "model/chain/FrozenEffectMetadata.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/track/VideoEffect.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using nlohmann::json;
using Selection = FrozenEffectMetadata::ExposedSelection;

std::shared_ptr<VideoEffect> slot(const std::string& id, bool enabled = true) {
    return decodeFromJSON<std::shared_ptr<VideoEffect>>(
        json{{"id", id}, {"is_enabled", enabled}, {"renderer", {{"empty", json::object()}}}});
}

const std::string first = "F1F1F1F1-0000-4000-8000-000000000001";
const std::string second = "F2F2F2F2-0000-4000-8000-000000000002";

TEST(FrozenEffectMetadataTest, StoredFormRoundTrips) {
    FrozenEffectMetadata metadata{{slot(first), slot(second)}, {{1, "amount"}, {0, "mix"}}};
    json stored = encodeToJSON(metadata);
    EXPECT_EQ(stored.size(), 2u);
    ASSERT_EQ(stored["originalEffects"].size(), 2u);
    EXPECT_EQ(stored["originalEffects"][1]["id"], second);
    EXPECT_EQ(stored["exposedParams"],
              (json{{{"effectIndex", 1}, {"paramName", "amount"}}, {{"effectIndex", 0}, {"paramName", "mix"}}}));
    FrozenEffectMetadata back = decodeFromJSON<FrozenEffectMetadata>(stored);
    EXPECT_EQ(back, metadata);
    EXPECT_EQ(encodeToJSON(back), stored);

    FrozenEffectMetadata bare{{slot(first)}, {}};
    EXPECT_EQ(encodeToJSON(bare)["exposedParams"], json::array()) << "an empty list is still written";
    testing::settle();
}

TEST(FrozenEffectMetadataTest, EveryKeyIsRequired) {
    json stored = encodeToJSON(FrozenEffectMetadata{{slot(first)}, {{0, "amount"}}});
    for (const char* key : {"originalEffects", "exposedParams"}) {
        json missing = stored;
        missing.erase(key);
        EXPECT_THROW(decodeFromJSON<FrozenEffectMetadata>(missing), DecodingError) << key;
    }
    for (const char* key : {"effectIndex", "paramName"}) {
        json missing = stored;
        missing["exposedParams"][0].erase(key);
        EXPECT_THROW(decodeFromJSON<FrozenEffectMetadata>(missing), DecodingError) << key;
    }
    json wrong = stored;
    wrong["exposedParams"][0]["effectIndex"] = "0";
    EXPECT_THROW(decodeFromJSON<FrozenEffectMetadata>(wrong), DecodingError);
    testing::settle();
}

TEST(FrozenEffectMetadataTest, SlotsCompareByIdPositionByPosition) {
    FrozenEffectMetadata metadata{{slot(first), slot(second)}, {{0, "amount"}}};
    struct Row {
        const char* what;
        FrozenEffectMetadata other;
        bool equal;
    };
    for (const Row& row : {
             Row{"same ids, other contents", {{slot(first, false), slot(second, false)}, {{0, "amount"}}}, true},
             Row{"swapped slots", {{slot(second), slot(first)}, {{0, "amount"}}}, false},
             Row{"one slot fewer", {{slot(first)}, {{0, "amount"}}}, false},
             Row{"another selection", {{slot(first), slot(second)}, {{1, "amount"}}}, false},
             Row{"another parameter name", {{slot(first), slot(second)}, {{0, "mix"}}}, false},
             Row{"no selection", {{slot(first), slot(second)}, {}}, false},
         })
        EXPECT_EQ(row.other == metadata, row.equal) << row.what;
    EXPECT_EQ((Selection{2, "a"}), (Selection{2, "a"}));
    EXPECT_NE((Selection{2, "a"}), (Selection{3, "a"}));
    testing::settle();
}

}  // namespace
}  // namespace quillora
