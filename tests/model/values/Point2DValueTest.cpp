#include "model/values/Point2DValue.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/project/Project.h"
#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

using testing::runFrame;
using testing::settle;

class Point2DValueTest : public ::testing::Test {
protected:
    void TearDown() override { settle(); }
    bool frame(Point2DValue& point) {
        ++project->renderFrame;
        bool changed = false;
        runFrame([&] { changed = point.updateForFrame(nullptr, project.get(), nullptr); });
        return changed;
    }
    std::shared_ptr<Project> project = Project::create();
};

TEST_F(Point2DValueTest, ReportsTheFirstFrameAndThenOnlyChanges) {
    auto point = Point2DValue::create(0.25f, 0.75f);
    EXPECT_TRUE(frame(*point));
    EXPECT_EQ(point->lastRenderedPoint(), (std::array<float, 2>{0.25f, 0.75f}));
    EXPECT_FALSE(frame(*point));
    point->y()->setValue(0.5f);
    settle();
    EXPECT_TRUE(frame(*point));
    EXPECT_EQ(point->lastRenderedPoint(), (std::array<float, 2>{0.25f, 0.5f}));
}

TEST_F(Point2DValueTest, AMappedCoordinateMakesEveryFrameAChange) {
    auto point = Point2DValue::create(0.5f, 0.5f);
    point->x()->setMap(ParameterSourceData(ParameterSource::time, 0));
    settle();
    frame(*point);
    EXPECT_TRUE(frame(*point));
    EXPECT_TRUE(frame(*point));
}

TEST_F(Point2DValueTest, CoordinateChangesAreAnnouncedByThePoint) {
    auto point = Point2DValue::create(0.5f, 0.5f);
    int announcements = 0;
    auto connection = point->objectWillChange.connect([&] { ++announcements; });
    point->y()->setMap(ParameterSourceData(ParameterSource::time, 0));
    EXPECT_EQ(announcements, 1);
    point->x()->setTransferCurveEnabled(true);
    EXPECT_EQ(announcements, 2);
    connection.disconnect();
}

TEST_F(Point2DValueTest, StoredFormRoundTripsAndDamagedCoordinatesFallBack) {
    auto point = Point2DValue::create(0.1f, 0.9f);
    nlohmann::json stored = encodeToJSON(*point);
    auto read = decodeFromJSON<std::shared_ptr<Point2DValue>>(stored);
    EXPECT_FLOAT_EQ(read->x()->inputValue(), 0.1f);
    EXPECT_FLOAT_EQ(read->y()->inputValue(), 0.9f);
    EXPECT_EQ(read->x()->id(), point->x()->id());

    struct Case {
        nlohmann::json stored;
        float x, y;
    };
    nlohmann::json x = stored["x"];
    nlohmann::json y = stored["y"];
    const Case cases[] = {
        {{{"x", x}}, 0.1f, 0.5f},
        {{{"y", y}}, 0.5f, 0.5f},  // without x nothing further is read
        {{{"x", 3}, {"y", y}}, 0.5f, 0.5f},
        {{{"x", x}, {"y", "broken"}}, 0.1f, 0.5f},
        {{{"last_rendered_point", {1, 2}}, {"x", x}, {"y", y}}, 0.1f, 0.9f},
    };
    for (const Case& c : cases) {
        auto fallback = decodeFromJSON<std::shared_ptr<Point2DValue>>(c.stored);
        EXPECT_FLOAT_EQ(fallback->x()->inputValue(), c.x) << c.stored.dump();
        EXPECT_FLOAT_EQ(fallback->y()->inputValue(), c.y) << c.stored.dump();
        int announcements = 0;
        auto connection = fallback->objectWillChange.connect([&] { ++announcements; });
        fallback->y()->setTransferCurveEnabled(true);
        EXPECT_EQ(announcements, 1);
        connection.disconnect();
    }
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<Point2DValue>>("[0.5, 0.5]"), DecodingError);
}

}  // namespace
}  // namespace quillora
