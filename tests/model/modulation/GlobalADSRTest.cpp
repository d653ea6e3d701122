#include "model/modulation/GlobalADSR.h"

#include <gtest/gtest.h>

#include "model/modulation/ADSREnvelope.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

TEST(GlobalADSRTest, TheSharedEnvelopeIsAlwaysOn) {
    GlobalADSR created("Global ADSR 1");
    EXPECT_TRUE(created.envelope()->enabled());
    auto stored = decodeFromBytes<std::shared_ptr<GlobalADSR>>(R"({"name":"Hits","envelope":{"enabled":false}})");
    EXPECT_TRUE(stored->envelope()->enabled());
    EXPECT_EQ(stored->name.get(), "Hits");
    EXPECT_EQ(decodeFromBytes<std::shared_ptr<GlobalADSR>>("{}")->name.get(), "Global ADSR");
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<GlobalADSR>>(R"({"id":7})"), DecodingError);
    EXPECT_THROW(decodeFromBytes<std::shared_ptr<GlobalADSR>>(R"({"envelope":[]})"), DecodingError);
    auto again = decodeFromJSON<std::shared_ptr<GlobalADSR>>(encodeToJSON(created));
    EXPECT_EQ(again->id, created.id);
}

}  // namespace
}  // namespace quillora
