#include "model/values/ChainMacro.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora {
namespace {

TEST(ChainMacroTest, ANewMacroHoldsTheMiddle) {
    auto macro = ChainMacro::create("Macro 1");
    EXPECT_EQ(macro->name.get(), "Macro 1");
    ASSERT_TRUE(macro->value.get());
    EXPECT_FLOAT_EQ(macro->value.get()->inputValue(), 0.5f);
    EXPECT_NE(ChainMacro::create("Macro 1")->id, macro->id);
    testing::settle();
}

TEST(ChainMacroTest, ReplacingTheValueObjectAnnouncesAChangeOfTheMacro) {
    auto macro = ChainMacro::create("Macro 1");
    int announced = 0;
    auto connection = macro->objectWillChange.connect([&] { ++announced; });
    macro->value = FloatValue::create(0.25f);
    macro->name = "Filter";
    EXPECT_EQ(announced, 2);
    connection.disconnect();
    testing::settle();
}

TEST(ChainMacroTest, TheRenderSideSeesAReplacedValueOnlyBetweenFrames) {
    auto macro = ChainMacro::create("Macro 1");
    std::shared_ptr<FloatValue> first = macro->value.get();
    EXPECT_EQ(macro->renderValue(), first);

    auto replacement = FloatValue::create(0.25f);
    {
        testing::HeldFrame frame;
        macro->value = replacement;
        EXPECT_EQ(macro->renderValue(), first) << "changed inside a running frame";
    }
    testing::waitForRenderWrites();
    EXPECT_EQ(macro->renderValue(), replacement);

    std::weak_ptr<FloatValue> released = first;
    first.reset();
    testing::settle();
    EXPECT_TRUE(released.expired());
}

TEST(ChainMacroTest, AReadMacroRendersItsStoredValueAtOnce) {
    auto macro = ChainMacro::create("Cutoff");
    macro->value.get()->setDefaultValue(0.75f);
    auto read = decodeFromJSON<std::shared_ptr<ChainMacro>>(encodeToJSON(*macro));
    EXPECT_EQ(read->renderValue(), read->value.get());
    testing::settle();
}

TEST(ChainMacroTest, StoredFormRoundTripsInKeyOrder) {
    auto macro = ChainMacro::create("Cutoff");
    macro->value.get()->setDefaultValue(0.75f);
    nlohmann::json stored = encodeToJSON(*macro);
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored["id"], macro->id.uuidString());
    EXPECT_EQ(stored["name"], "Cutoff");
    EXPECT_TRUE(stored["value"].is_object());

    auto read = decodeFromJSON<std::shared_ptr<ChainMacro>>(stored);
    EXPECT_EQ(read->id, macro->id);
    EXPECT_EQ(read->name.get(), "Cutoff");
    EXPECT_FLOAT_EQ(read->value.get()->inputValue(), 0.75f);
    EXPECT_EQ(encodeToJSON(*read), stored);
    testing::settle();
}

TEST(ChainMacroTest, EveryKeyIsRequiredAndItsErrorPassesUnchanged) {
    auto macro = ChainMacro::create("Cutoff");
    const nlohmann::json stored = encodeToJSON(*macro);
    struct Case {
        const char* removedKey;
        DecodingError::Kind kind;
    };
    for (const Case& test : {Case{"id", DecodingError::Kind::keyNotFound}, Case{"name", DecodingError::Kind::keyNotFound},
                             Case{"value", DecodingError::Kind::keyNotFound}}) {
        nlohmann::json damaged = stored;
        damaged.erase(test.removedKey);
        try {
            decodeFromJSON<std::shared_ptr<ChainMacro>>(damaged);
            ADD_FAILURE() << "read without " << test.removedKey;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), test.kind) << test.removedKey;
            ASSERT_TRUE(error.key()) << test.removedKey;
            EXPECT_EQ(error.key()->stringValue, test.removedKey);
        }
    }
    nlohmann::json wrongName = stored;
    wrongName["name"] = 3;
    try {
        decodeFromJSON<std::shared_ptr<ChainMacro>>(wrongName);
        ADD_FAILURE() << "read a number as the name";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
        EXPECT_EQ(error.typeName(), "String");
    }
    EXPECT_THROW(decodeFromJSON<std::shared_ptr<ChainMacro>>(nlohmann::json::array()), DecodingError);
    testing::settle();
}

}  // namespace
}  // namespace quillora
