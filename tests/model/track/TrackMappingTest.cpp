#include "model/track/TrackMapping.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

TEST(TrackMappingTest, NewPinIsTheUnitSquareAndItsRenderCopyFollowsEveryWrite) {
    TrackMapping mapping;
    EXPECT_EQ(mapping.snapshot(), TrackMapping::Snapshot{});
    EXPECT_EQ(mapping.renderSnapshot(), mapping.snapshot());
    mapping.setTopLeft({0.1, 0.2});
    mapping.setEnabled(true);
    EXPECT_EQ(mapping.renderSnapshot(), mapping.snapshot());
    EXPECT_EQ(mapping.renderSnapshot().topLeft, (TrackMapping::Point{0.1, 0.2}));
}

TEST(TrackMappingTest, StoredFormRoundTripsAndNeedsCornersAndEnabled) {
    TrackMapping mapping;
    mapping.setBottomRight({0.9, 0.8});
    mapping.setTestPattern(true);
    nlohmann::json stored = encodeToJSON(mapping);
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"top_left":[0.0,0.0],"top_right":[1.0,0.0],"bottom_right":[0.9,0.8],
        "bottom_left":[0.0,1.0],"enabled":false,"test_pattern":true})"));
    auto read = decodeFromJSON<std::shared_ptr<TrackMapping>>(stored);
    EXPECT_EQ(read->snapshot(), mapping.snapshot());
    EXPECT_EQ(read->renderSnapshot(), mapping.snapshot());

    stored.erase("test_pattern");
    EXPECT_FALSE(decodeFromJSON<std::shared_ptr<TrackMapping>>(stored)->snapshot().testPattern);
    stored.erase("enabled");
    EXPECT_THROW(decodeFromJSON<std::shared_ptr<TrackMapping>>(stored), DecodingError);
    stored["enabled"] = true;
    stored["top_left"] = nlohmann::json::array({0.5});
    EXPECT_THROW(decodeFromJSON<std::shared_ptr<TrackMapping>>(stored), DecodingError);
}

}  // namespace
}  // namespace quillora
