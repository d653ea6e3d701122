#include "model/modulation/GlobalSequencer.h"

#include <gtest/gtest.h>

#include "model/modulation/Sequencer.h"
#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

TEST(GlobalSequencerTest, UpdateScalesByAmountAndRecordsTheOutput) {
    GlobalSequencer global("Global SEQ 1");
    global.sequencer->setMultiplier(TimeMultiplier::x1);
    global.sequencer->stepValues()[2]->setValue(0.8f);
    global.sequencer->amount()->applyValue(0.5f);
    EXPECT_FLOAT_EQ(global.update(2.5f, 1), 0.4f);
    EXPECT_FLOAT_EQ(global.sequencer->lastOutput(), 0.4f);
    EXPECT_FLOAT_EQ(global._renderedValue, 0.4f);
    EXPECT_FLOAT_EQ(global.renderedValue, 0.4f);
    // An unchanged product writes nothing.
    global.renderedValue = 9;
    EXPECT_FLOAT_EQ(global.update(2.6f, 2), 0.4f);
    EXPECT_FLOAT_EQ(global.renderedValue, 9);
}

TEST(GlobalSequencerTest, StoredFormNeedsNameAndSequencerAndRenewsTheId) {
    GlobalSequencer global("Bass");
    global.sequencer->setActiveSteps(5);
    nlohmann::json stored = encodeToJSON(global);
    EXPECT_FALSE(stored.contains("id"));
    auto decoded = decodeFromJSON<std::shared_ptr<GlobalSequencer>>(stored);
    EXPECT_EQ(decoded->name.get(), "Bass");
    EXPECT_EQ(decoded->sequencer->activeSteps(), 5);
    EXPECT_NE(decoded->id, global.id);
    stored.erase("name");
    EXPECT_THROW(decodeFromJSON<std::shared_ptr<GlobalSequencer>>(stored), DecodingError);
}

}  // namespace
}  // namespace quillora
