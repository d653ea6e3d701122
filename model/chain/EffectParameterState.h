#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/coding/CodingFwd.h"

namespace quillora {

// The value one renderer parameter had when a chain snapshot was taken. Text and texture
// parameters have no case: their selections live in the effect state's media, texture and
// settings fields.
struct EffectParameterState {
    struct Value {
        struct Float {
            float value = 0;
            friend bool operator==(const Float&, const Float&) = default;
        };
        struct Bool {
            bool value = false;
            friend bool operator==(const Bool&, const Bool&) = default;
        };
        // Hue, saturation and value.
        struct Color {
            float h = 0;
            float s = 0;
            float v = 0;
            friend bool operator==(const Color&, const Color&) = default;
        };
        struct Select {
            int64_t index = 0;
            friend bool operator==(const Select&, const Select&) = default;
        };
        struct Point2D {
            float x = 0;
            float y = 0;
            friend bool operator==(const Point2D&, const Point2D&) = default;
        };

        std::variant<Float, Bool, Color, Select, Point2D> payload;

        // Spelled out: clang cannot default it while the nested kinds are still incomplete.
        Value() : payload(Float{}) {}
        Value(Float value) : payload(value) {}
        Value(Bool value) : payload(value) {}
        Value(Color value) : payload(value) {}
        Value(Select value) : payload(value) {}
        Value(Point2D value) : payload(value) {}

        friend bool operator==(const Value&, const Value&) = default;

        // Same kind, with floats equal within 0.0001 × max(1, |a|, |b|), component by component.
        static bool approximatelyEquals(const Value& a, const Value& b);
        // The tolerance above for two floats.
        static bool approximatelyEqual(float a, float b);

        // One key, the case name ("float", "bool", "color", "select", "point2d"), over an object
        // with the payload ("_0", or "h"/"s"/"v", or "x"/"y"). Keys that name no case are not
        // counted; any other count than one is a type mismatch.
        static Value decode(const Decoder& decoder);
        void encode(Encoder& encoder) const;
    };

    std::string name;
    Value value;

    friend bool operator==(const EffectParameterState&, const EffectParameterState&) = default;

    // "name" and "value", both required.
    static EffectParameterState decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;
};

template <>
struct Coding<EffectParameterState::Value> {
    static std::string typeName() { return "EffectParameterState.Value"; }
    static EffectParameterState::Value decode(const Decoder& decoder) {
        return EffectParameterState::Value::decode(decoder);
    }
    static void encode(Encoder& encoder, const EffectParameterState::Value& value) { value.encode(encoder); }
};

template <>
struct Coding<EffectParameterState> {
    static std::string typeName() { return "EffectParameterState"; }
    static EffectParameterState decode(const Decoder& decoder) { return EffectParameterState::decode(decoder); }
    static void encode(Encoder& encoder, const EffectParameterState& state) { state.encode(encoder); }
};

}  // namespace quillora
