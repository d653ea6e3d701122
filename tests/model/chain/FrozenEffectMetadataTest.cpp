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

TEST(FrozenEffectMetadataTest, EveryKeyIsRequiredAndAnUnreadableSelectionIsLeftOut) {
    json stored = encodeToJSON(FrozenEffectMetadata{{slot(first)}, {{0, "amount"}}});
    for (const char* key : {"originalEffects", "exposedParams"}) {
        json missing = stored;
        missing.erase(key);
        EXPECT_THROW(decodeFromJSON<FrozenEffectMetadata>(missing), DecodingError) << key;
    }
    // A selection that cannot be read is left out; the one beside it stays.
    struct Row {
        const char* what;
        const char* key;
        json value;  // null erases the key
    };
    for (const Row& row : {Row{"no index", "effectIndex", nullptr}, Row{"no name", "paramName", nullptr},
                           Row{"index as text", "effectIndex", "0"}}) {
        json damaged = stored;
        if (row.value.is_null())
            damaged["exposedParams"][0].erase(row.key);
        else
            damaged["exposedParams"][0][row.key] = row.value;
        damaged["exposedParams"].push_back({{"effectIndex", 0}, {"paramName", "mix"}});
        FrozenEffectMetadata metadata;
        ASSERT_NO_THROW(metadata = decodeFromJSON<FrozenEffectMetadata>(damaged)) << row.what;
        EXPECT_EQ(metadata.exposedParams, (std::vector<Selection>{{0, "mix"}})) << row.what;
        EXPECT_EQ(metadata.originalEffects.size(), 1u) << row.what;
    }
    // The effects are named by place, so they are read whole.
    json badEffect = stored;
    badEffect["originalEffects"].push_back(7);
    EXPECT_THROW(decodeFromJSON<FrozenEffectMetadata>(badEffect), DecodingError);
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
