#include "model/modulation/ADSREnvelope.h"

#include <gtest/gtest.h>

#include "model/values/FloatValueSimple.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

float ranged(const FloatValueSimple& stage) {
    auto [minimum, maximum] = stage.range();
    return minimum + (maximum - minimum) * stage.inputValue();
}

TEST(ADSREnvelopeTest, ANewEnvelopeIsOffWithItsInitialStages) {
    auto envelope = ADSREnvelope::create();
    EXPECT_FALSE(envelope->enabled());
    EXPECT_NEAR(ranged(envelope->attack()), 10, 1e-4);
    EXPECT_NEAR(ranged(envelope->decay()), 200, 1e-4);
    EXPECT_NEAR(ranged(envelope->sustain()), 0.8f, 1e-6);
    EXPECT_NEAR(ranged(envelope->release()), 300, 1e-4);
    EXPECT_EQ(envelope->release().range(), (FloatValueSimple::Range{0, 3000}));
}

TEST(ADSREnvelopeTest, StageChangesAreAnnouncedAsEnvelopeChanges) {
    auto envelope = ADSREnvelope::create();
    int changes = 0;
    auto connection = envelope->objectWillChange.connect([&] { ++changes; });
    envelope->decay().setInputValue(0.2f);
    envelope->release().setInputValue(0.3f);
    EXPECT_EQ(changes, 2);
    connection.disconnect();
    testing::waitForRenderQueue();
}

TEST(ADSREnvelopeTest, DecodingIsTolerantOfMissingAndBadStages) {
    auto onlyEnabled = decodeFromBytes<std::shared_ptr<ADSREnvelope>>(R"({"enabled":true})");
    EXPECT_TRUE(onlyEnabled->enabled());
    EXPECT_NEAR(ranged(onlyEnabled->attack()), 10, 1e-4);
    auto empty = decodeFromBytes<std::shared_ptr<ADSREnvelope>>("{}");
    EXPECT_FALSE(empty->enabled());
    auto bad = decodeFromBytes<std::shared_ptr<ADSREnvelope>>(R"({"enabled":"yes","decay":7})");
    EXPECT_FALSE(bad->enabled());
    EXPECT_NEAR(ranged(bad->decay()), 200, 1e-4);
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<ADSREnvelope>>("[]"), DecodingError);
}

TEST(ADSREnvelopeTest, StoredFormRoundTrips) {
    auto envelope = ADSREnvelope::create();
    envelope->setEnabled(true);
    envelope->attack().setInputValue(0.25f);
    testing::waitForRenderQueue();
    nlohmann::json stored = encodeToJSON(envelope);
    auto decoded = decodeFromJSON<std::shared_ptr<ADSREnvelope>>(stored);
    EXPECT_TRUE(decoded->enabled());
    EXPECT_FLOAT_EQ(decoded->attack().inputValue(), 0.25f);
    EXPECT_EQ(encodeToJSON(decoded), stored);
}

}  // namespace
}  // namespace quillora
