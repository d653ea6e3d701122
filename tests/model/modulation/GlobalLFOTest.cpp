#include "model/modulation/GlobalLFO.h"

#include <gtest/gtest.h>

#include "model/modulation/GlobalTime.h"
#include "model/modulation/LFOSlave.h"
#include "model/project/Project.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

TEST(GlobalLFOTest, UpdateReadsTheClockOfItsSource) {
    auto project = Project::create();
    auto global = GlobalLFO::create("Global LFO 1");
    global->lfo()->setType(LFOType::ramp);
    global->lfo()->setMultiplier(TimeMultiplier::x64);
    project->time().update(65, 120, 0, 0);  // time = 65 / 256
    float value = 0;
    testing::runFrame([&] { value = global->update(project.get()); });
    EXPECT_NEAR(value, 0.25f, 1e-5);  // wrap(65 / 256 × 64)
    EXPECT_FLOAT_EQ(global->renderedValue(), value);
    testing::runFrame([&] { value = global->update(nullptr); });
    EXPECT_FLOAT_EQ(value, 0);  // no project: clock 0
}

TEST(GlobalLFOTest, StoredFormIsTolerantOfItsLFO) {
    auto stored = nlohmann::json::parse(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Wobble","lfo":{"type":42}})");
    auto global = decodeFromJSON<std::shared_ptr<GlobalLFO>>(stored);
    EXPECT_EQ(global->id.uuidString(), "6F9619FF-8B86-D011-B42D-00C04FC964FF");
    EXPECT_EQ(global->name.get(), "Wobble");
    EXPECT_EQ(global->lfo()->type(), LFOType::sine);
    auto unnamed = decodeFromBytes<std::shared_ptr<GlobalLFO>>("{}");
    EXPECT_EQ(unnamed->name.get(), "Global LFO");
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<GlobalLFO>>(R"({"name":3})"), DecodingError);

    global->lfo()->setType(LFOType::square);
    auto again = decodeFromJSON<std::shared_ptr<GlobalLFO>>(encodeToJSON(global));
    EXPECT_EQ(again->id, global->id);
    EXPECT_EQ(again->lfo()->type(), LFOType::square);
    EXPECT_FLOAT_EQ(again->renderedValue(), 0);
}

}  // namespace
}  // namespace quillora
