#include "model/chain/EffectParameterState.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

using nlohmann::json;
using Value = EffectParameterState::Value;

TEST(EffectParameterStateTest, EachCaseIsOneKeyOverItsPayload) {
    struct Row {
        Value value;
        json stored;
    };
    for (const Row& row : {
             Row{Value::Float{0.5f}, {{"float", {{"_0", 0.5}}}}},
             Row{Value::Bool{true}, {{"bool", {{"_0", true}}}}},
             Row{Value::Color{0.25f, 1.0f, 0.5f}, {{"color", {{"h", 0.25}, {"s", 1.0}, {"v", 0.5}}}}},
             Row{Value::Select{3}, {{"select", {{"_0", 3}}}}},
             Row{Value::Point2D{-0.5f, 0.125f}, {{"point2d", {{"x", -0.5}, {"y", 0.125}}}}},
         }) {
        EXPECT_EQ(encodeToJSON(row.value), row.stored) << row.stored;
        EXPECT_EQ(decodeFromJSON<Value>(row.stored), row.value) << row.stored;
    }
    // Keys that name no case are not counted.
    EXPECT_EQ(decodeFromJSON<Value>({{"float", {{"_0", 1}}}, {"note", "x"}}), Value(Value::Float{1.0f}));
}

TEST(EffectParameterStateTest, AnyOtherNumberOfCaseKeysIsATypeMismatch) {
    for (const json& stored :
         {json{{"float", {{"_0", 1}}}, {"bool", {{"_0", true}}}}, json{{"colour", json::object()}}, json::object()}) {
        try {
            decodeFromJSON<Value>(stored);
            ADD_FAILURE() << stored;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch) << stored;
            EXPECT_EQ(error.debugDescription(), "Invalid number of keys found, expected one.") << stored;
        }
    }
}

TEST(EffectParameterStateTest, MissingOrWrongPayloadsFail) {
    struct Row {
        json stored;
        DecodingError::Kind kind;
    };
    for (const Row& row : {
             Row{{{"color", {{"h", 0.1}, {"s", 0.2}}}}, DecodingError::Kind::keyNotFound},
             Row{{{"point2d", {{"x", 1}}}}, DecodingError::Kind::keyNotFound},
             Row{{{"select", {{"_0", 1.5}}}}, DecodingError::Kind::dataCorrupted},
             Row{{{"bool", {{"_0", 1}}}}, DecodingError::Kind::typeMismatch},
             Row{{{"float", 0.5}}, DecodingError::Kind::typeMismatch},
         }) {
        try {
            decodeFromJSON<Value>(row.stored);
            ADD_FAILURE() << row.stored;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), row.kind) << row.stored << ": " << error.what();
        }
    }
}

TEST(EffectParameterStateTest, NameAndValueAreBothRequired) {
    json stored{{"name", "amount"}, {"value", {{"float", {{"_0", 0.5}}}}}};
    EffectParameterState state = decodeFromJSON<EffectParameterState>(stored);
    EXPECT_EQ(state, (EffectParameterState{"amount", Value::Float{0.5f}}));
    EXPECT_EQ(encodeToJSON(state), stored);
    for (const char* key : {"name", "value"}) {
        json missing = stored;
        missing.erase(key);
        EXPECT_THROW(decodeFromJSON<EffectParameterState>(missing), DecodingError) << key;
        missing[key] = nullptr;
        EXPECT_THROW(decodeFromJSON<EffectParameterState>(missing), DecodingError) << key;
    }
    EXPECT_NE((EffectParameterState{"amount", Value::Float{0.5f}}), (EffectParameterState{"amount", Value::Select{0}}));
}

TEST(EffectParameterStateTest, ApproximateEqualityByKindWithinTheTolerance) {
    using V = EffectParameterState::Value;
    struct Row {
        V a, b;
        bool equal;
    };
    for (const Row& row : {
             Row{V::Float{0.3f}, V::Float{0.30005f}, true},
             Row{V::Float{0.3f}, V::Float{0.3002f}, false},
             Row{V::Float{100.0f}, V::Float{100.009f}, true},
             Row{V::Color{0.1f, 0.2f, 0.3f}, V::Color{0.1f, 0.2f, 0.31f}, false},
             Row{V::Point2D{1, 2}, V::Point2D{1.00005f, 2}, true},
             Row{V::Select{2}, V::Select{2}, true},
             Row{V::Bool{true}, V::Bool{false}, false},
             Row{V::Float{1}, V::Select{1}, false},
         })
        EXPECT_EQ(V::approximatelyEquals(row.a, row.b), row.equal);
}

}  // namespace
}  // namespace quillora
