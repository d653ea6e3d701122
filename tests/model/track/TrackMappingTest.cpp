#include "model/track/TrackMapping.h"

#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <numbers>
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

void expectCorners(const TrackMapping& mapping, const TrackMapping::Snapshot& expected, const char* what) {
    const TrackMapping::Snapshot& actual = mapping.snapshot();
    const std::pair<TrackMapping::Point, TrackMapping::Point> corners[] = {{actual.topLeft, expected.topLeft},
                                                                           {actual.topRight, expected.topRight},
                                                                           {actual.bottomRight, expected.bottomRight},
                                                                           {actual.bottomLeft, expected.bottomLeft}};
    for (const auto& [got, want] : corners) {
        EXPECT_NEAR(got.x, want.x, 1e-12) << what;
        EXPECT_NEAR(got.y, want.y, 1e-12) << what;
    }
    EXPECT_EQ(mapping.renderSnapshot(), actual) << what;
}

TEST(TrackMappingTest, CornerEditsPlaceTheQuadAndKeepTheSwitches) {
    using Snapshot = TrackMapping::Snapshot;
    // A skewed start, so that a mirror that swaps the wrong corners shows.
    const Snapshot start{{0.1, 0.2}, {0.7, 0.1}, {0.9, 0.8}, {0.2, 0.9}, false, false};
    struct Row {
        const char* what;
        std::function<void(TrackMapping&)> edit;
        Snapshot expected;
    };
    const Row rows[] = {
        {"translate", [&](TrackMapping& m) { m.translate(start, 0.1, -0.1); },
         {{0.2, 0.1}, {0.8, 0.0}, {1.0, 0.7}, {0.3, 0.8}}},
        {"rotate a quarter turn", [](TrackMapping& m) { m.rotate(Snapshot{}, std::numbers::pi / 2, {0.5, 0.5}); },
         {{1, 0}, {1, 1}, {0, 1}, {0, 0}}},
        {"scale", [&](TrackMapping& m) { m.scale(Snapshot{}, 0.5, {0.5, 0.5}); },
         {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}},
        {"flip horizontal", [](TrackMapping& m) { m.flipHorizontal(); },
         {{0.25, 0.1}, {0.85, 0.2}, {0.75, 0.9}, {0.05, 0.8}}},
        {"flip vertical", [](TrackMapping& m) { m.flipVertical(); },
         {{0.2, 0.1}, {0.9, 0.2}, {0.7, 0.9}, {0.1, 0.8}}},
        {"inset", [](TrackMapping& m) { m.setInset(0.1); }, {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}}},
        {"diamond", [](TrackMapping& m) { m.setDiamond(0.1); }, {{0.5, 0.1}, {0.9, 0.5}, {0.5, 0.9}, {0.1, 0.5}}},
        {"triangle", [](TrackMapping& m) { m.setTriangle(0.1); }, {{0.5, 0.1}, {0.5, 0.1}, {0.9, 0.9}, {0.1, 0.9}}},
        {"reset", [](TrackMapping& m) { m.reset(); }, Snapshot{}},
        {"apply corners", [](TrackMapping& m) { m.applyCorners({{0, 0.5}, {1, 0.5}, {1, 1}, {0, 1}, false, false}); },
         {{0, 0.5}, {1, 0.5}, {1, 1}, {0, 1}}},
    };
    for (const Row& row : rows) {
        TrackMapping mapping;
        mapping.applyCorners(start);
        mapping.setEnabled(true);
        mapping.setTestPattern(true);
        row.edit(mapping);
        expectCorners(mapping, row.expected, row.what);
        EXPECT_TRUE(mapping.snapshot().enabled && mapping.snapshot().testPattern) << row.what;
    }
    // The centre of the skewed start is the mean of its corners.
    TrackMapping skewed(start);
    EXPECT_NEAR(skewed.center().x, 0.475, 1e-12);
    EXPECT_NEAR(skewed.center().y, 0.5, 1e-12);
}

TEST(TrackMappingTest, FlipsUndoThemselvesAndLeaveTheUnitSquare) {
    TrackMapping square;
    square.flipHorizontal();
    expectCorners(square, TrackMapping::Snapshot{}, "flip of the unit square");
    square.flipVertical();
    expectCorners(square, TrackMapping::Snapshot{}, "vertical flip of the unit square");

    const TrackMapping::Snapshot start{{0.1, 0.2}, {0.7, 0.1}, {0.9, 0.8}, {0.2, 0.9}, false, false};
    TrackMapping mapping(start);
    mapping.flipHorizontal();
    mapping.flipHorizontal();
    expectCorners(mapping, start, "twice horizontal");
    mapping.flipVertical();
    mapping.flipVertical();
    expectCorners(mapping, start, "twice vertical");
}

TEST(TrackMappingTest, ClipboardCarriesCornersAndEnabledButNotTheTestPattern) {
    TrackMapping target;
    target.setTestPattern(true);
    // Nothing else in this process copies a pin before this point.
    target.pasteFromClipboard();
    expectCorners(target, TrackMapping::Snapshot{}, "paste before any copy");

    TrackMapping source;
    source.setInset(0.2);
    source.setEnabled(true);
    source.setTestPattern(true);
    source.copyToClipboard();
    source.reset();  // the clipboard holds a copy, not the pin
    TrackMapping other;
    other.pasteFromClipboard();
    expectCorners(other, {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}}, "paste");
    EXPECT_TRUE(other.snapshot().enabled);
    EXPECT_FALSE(other.snapshot().testPattern);
    EXPECT_EQ(other.renderSnapshot(), other.snapshot());

    target.setTestPattern(false);
    target.pasteFromClipboard();
    EXPECT_FALSE(target.snapshot().testPattern);
    EXPECT_TRUE(target.snapshot().enabled);
}

}  // namespace
}  // namespace quillora
