#include "model/modulation/TrackMacro.h"

#include <gtest/gtest.h>

#include "model/values/FloatValue.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

TEST(TrackMacroTest, NumberedMacrosAndTheirStoredForm) {
    auto macro = TrackMacro::numbered(3);
    EXPECT_EQ(macro->name.get(), "Track Macro 3");
    EXPECT_FLOAT_EQ(macro->value()->inputValue(), 0.5f);
    EXPECT_EQ(macro->value()->defaultValue, 0.5f);
    nlohmann::json stored = encodeToJSON(macro);
    auto decoded = decodeFromJSON<std::shared_ptr<TrackMacro>>(stored);
    EXPECT_EQ(decoded->id, macro->id);
    EXPECT_EQ(decoded->name.get(), "Track Macro 3");
    for (const char* key : {"id", "name", "value"}) {
        nlohmann::json missing = stored;
        missing.erase(key);
        EXPECT_THROW(decodeFromJSON<std::shared_ptr<TrackMacro>>(missing), DecodingError) << key;
    }
}

}  // namespace
}  // namespace quillora
