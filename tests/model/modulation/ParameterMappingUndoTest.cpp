#include "model/modulation/ParameterMappingUndo.h"

#include <gtest/gtest.h>

#include <mutex>

#include "model/global/AnalyticsClient.h"
#include "model/global/AnalyticsManager.h"
#include "model/values/FloatValue.h"
#include "platform/undo/UndoManager.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

class RecordingClient : public AnalyticsClient {
public:
    void track(const std::string& name, const AnalyticsProperties& properties) override {
        std::lock_guard lock(mutex);
        events.emplace_back(name, properties);
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, AnalyticsProperties>> events;
};

class ParameterMappingUndoTest : public ::testing::Test {
protected:
    void SetUp() override { AnalyticsManager::shared().setClient(client); }
    void TearDown() override {
        AnalyticsManager::shared().flush();
        AnalyticsManager::shared().setClient(nullptr);
        testing::settle();
    }
    std::vector<std::pair<std::string, AnalyticsProperties>> events() {
        AnalyticsManager::shared().flush();
        std::lock_guard lock(client->mutex);
        return client->events;
    }

    std::shared_ptr<RecordingClient> client = std::make_shared<RecordingClient>();
};

TEST_F(ParameterMappingUndoTest, UndoAndRedoAlternateAndReport) {
    UndoManager undo;
    undo.setGroupsByEvent(false);
    auto value = FloatValue::create(0.5f);
    setMappingWithUndo(value, ParameterSourceData(ParameterSource::audio, 2), &undo);
    EXPECT_EQ(value->map()->source, ParameterSource::audio);
    EXPECT_EQ(undo.undoActionName(), "Set Parameter Mapping");
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].first, "Parameter Mapped");
    EXPECT_EQ(std::get<std::string>(events()[0].second.at("source")), "audio");
    EXPECT_TRUE(std::get<bool>(events()[0].second.at("is_first_time")));

    undo.undo();
    EXPECT_FALSE(value->map());
    EXPECT_EQ(undo.redoActionName(), "Clear Parameter Mapping");
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events()[1].first, "Parameter Unmapped");
    EXPECT_EQ(std::get<std::string>(events()[1].second.at("source")), "audio");

    undo.redo();
    EXPECT_EQ(value->map()->source, ParameterSource::audio);
    EXPECT_TRUE(undo.canUndo());
}

TEST_F(ParameterMappingUndoTest, ClearingAnUnmappedValueRegistersButReportsNothing) {
    UndoManager undo;
    undo.setGroupsByEvent(false);
    auto value = FloatValue::create(0.5f);
    setMappingWithUndo(value, std::nullopt, &undo);
    EXPECT_EQ(undo.undoActionName(), "Clear Parameter Mapping");
    EXPECT_TRUE(events().empty());
    setMappingWithUndo(value, ParameterSourceData(ParameterSource::lfo, 0), nullptr);
    EXPECT_EQ(value->map()->source, ParameterSource::lfo);
    EXPECT_EQ(events().size(), 1u);
}

}  // namespace
}  // namespace quillora
