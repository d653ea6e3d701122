#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// The value of a text parameter: typed by the user, or bound to an OSC address so that every
// text the OSC input receives there replaces it. Main thread; the OSC texts arrive at the
// input's interface flush on the main thread.
class TextValue : public ObservableObject, public std::enable_shared_from_this<TextValue> {
    struct Token {};

public:
    static std::shared_ptr<TextValue> create(std::string text);
    TextValue(Token, std::string text);
    ~TextValue() override;
    TextValue(const TextValue&) = delete;
    TextValue& operator=(const TextValue&) = delete;

    const UUID& id() const { return id_; }
    // A copied parameter takes a fresh identifier.
    void replaceId(const UUID& id) { id_ = id; }
    friend bool operator==(const TextValue& a, const TextValue& b) { return a.id_ == b.id_; }

    Published<std::string> value;

    // Setting binds the value to the address (none or empty unbinds) by subscribing again.
    const std::optional<std::string>& oscAddress() const { return oscAddress_; }
    void setOscAddress(std::optional<std::string> address);
    // Drops the current subscription, then subscribes to the texts of the current address.
    void subscribeToOSC();
    bool isBoundToOSC() const { return oscSubscription_.connected(); }
    // A text that arrived for the address: taken and logged when it differs from the value.
    void applyOSCText(const std::string& address, const std::string& text);

    // "value" is required; any failure after the object opened is a "Wrong type for Text" type
    // mismatch. A stored binding is live again once read.
    static std::shared_ptr<TextValue> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    UUID id_ = UUID::random();
    std::optional<std::string> oscAddress_;
    Subscription oscSubscription_;
};

template <>
struct Coding<TextValue> {
    static std::string typeName() { return "TextValue"; }
    static std::shared_ptr<TextValue> decode(const Decoder& decoder) { return TextValue::decode(decoder); }
    static void encode(Encoder& encoder, const TextValue& value) { value.encode(encoder); }
};

}  // namespace quillora

template <>
struct std::hash<quillora::TextValue> {
    size_t operator()(const quillora::TextValue& value) const noexcept {
        return std::hash<quillora::UUID>()(value.id());
    }
};
