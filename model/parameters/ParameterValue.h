#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>

#include "platform/coding/CodingFwd.h"

namespace quillora {

class BoolValue;
class ColorValue;
class FloatValue;
class Point2DValue;
class SelectValue;
class TextValue;
class TextureValue;

// The value object a parameter holds. The object is shared, not copied: every holder sees
// the others' changes. Equality and hashing go by the value object's id, except for colours
// and points, which are compared as objects.
class ParameterValue {
public:
    enum class Kind : uint8_t { bool_, float_, color, text, select, texture, point2d };
    using Storage = std::variant<std::shared_ptr<BoolValue>, std::shared_ptr<FloatValue>, std::shared_ptr<ColorValue>,
                                 std::shared_ptr<TextValue>, std::shared_ptr<SelectValue>,
                                 std::shared_ptr<TextureValue>, std::shared_ptr<Point2DValue>>;

    ParameterValue(std::shared_ptr<BoolValue> value) : storage_(std::move(value)) {}
    ParameterValue(std::shared_ptr<FloatValue> value) : storage_(std::move(value)) {}
    ParameterValue(std::shared_ptr<ColorValue> value) : storage_(std::move(value)) {}
    ParameterValue(std::shared_ptr<TextValue> value) : storage_(std::move(value)) {}
    ParameterValue(std::shared_ptr<SelectValue> value) : storage_(std::move(value)) {}
    ParameterValue(std::shared_ptr<TextureValue> value) : storage_(std::move(value)) {}
    ParameterValue(std::shared_ptr<Point2DValue> value) : storage_(std::move(value)) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    const Storage& storage() const { return storage_; }

    // The value object of that kind, or null when the value is of another kind.
    template <class T>
    T* get() const {
        const auto* held = std::get_if<std::shared_ptr<T>>(&storage_);
        return held ? held->get() : nullptr;
    }
    template <class T>
    std::shared_ptr<T> shared() const {
        const auto* held = std::get_if<std::shared_ptr<T>>(&storage_);
        return held ? *held : nullptr;
    }

    // "bool", "float", "color", "text", "select", "texture", "point2d".
    static std::string_view caseName(Kind kind);
    std::string_view caseName() const { return caseName(kind()); }

    friend bool operator==(const ParameterValue& a, const ParameterValue& b);
    size_t hash() const;

    // One member named after the case holding {"_0": the value object's stored form}. Keys
    // that name no case are not counted; exactly one must remain.
    static ParameterValue decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    Storage storage_;
};

}  // namespace quillora

template <>
struct std::hash<quillora::ParameterValue> {
    size_t operator()(const quillora::ParameterValue& value) const noexcept { return value.hash(); }
};
