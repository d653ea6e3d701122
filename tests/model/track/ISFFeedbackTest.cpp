#include "model/track/ISFFeedback.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/values/FloatValue.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

TEST(ISFFeedbackTest, StoredFormKeepsTheSceneAndReadsAMissingAmountAsZero) {
    auto fresh = ISFFeedback::create();
    EXPECT_FLOAT_EQ(fresh->dryWet()->inputValue(), 0.0f);
    nlohmann::json stored = encodeToJSON(*fresh);
    EXPECT_EQ(stored.at("isf_wrapper").at("isf_source").at("bundled").at("_0"), "Feedback");
    ASSERT_TRUE(stored.contains("dry_wet"));

    stored.erase("dry_wet");
    auto read = decodeFromJSON<std::shared_ptr<ISFFeedback>>(stored);
    EXPECT_FLOAT_EQ(read->dryWet()->inputValue(), 0.0f);
    EXPECT_EQ(read->isfWrapper(), fresh->isfWrapper());

    try {
        decodeFromJSON<std::shared_ptr<ISFFeedback>>(nlohmann::json{{"dry_wet", encodeToJSON(*fresh->dryWet())}});
        ADD_FAILURE() << "a feedback without its scene must not read";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.typeName(), "ISFFeedback");
        EXPECT_EQ(error.debugDescription(), "transform");
    }
}

}  // namespace
}  // namespace quillora
