#include "model/values/TextValue.h"

#include "model/sources/OSCTextMessages.h"
#include "platform/coding/Codable.h"
#include "platform/coding/KeyedDecodingContainer.h"
#include "platform/coding/KeyedEncodingContainer.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

// The first n characters (code points) of UTF-8 text, never cutting one in half.
std::string prefixCharacters(const std::string& text, size_t n) {
    size_t end = 0;
    for (size_t count = 0; end < text.size() && count < n; ++count) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return text.substr(0, end);
}

}  // namespace

std::shared_ptr<TextValue> TextValue::create(std::string text) {
    return std::make_shared<TextValue>(Token{}, std::move(text));
}

TextValue::TextValue(Token, std::string text) : value(std::move(text), this) {}

TextValue::~TextValue() = default;

void TextValue::setOscAddress(std::optional<std::string> address) {
    objectWillChange.emit();
    oscAddress_ = std::move(address);
    subscribeToOSC();
}

void TextValue::subscribeToOSC() {
    oscSubscription_.cancel();
    if (!oscAddress_ || oscAddress_->empty()) return;
    oscSubscription_ = Subscription(OSCTextMessages::shared().textMessages.connect(
        [weak = weak_from_this(), address = *oscAddress_](const OSCTextMessages::Texts& texts) {
            auto found = texts.find(address);
            if (found == texts.end()) return;
            if (auto self = weak.lock()) self->applyOSCText(address, found->second);
        }));
}

void TextValue::applyOSCText(const std::string& address, const std::string& text) {
    if (text == value.get()) return;
    logLine("[OSCTEXT-DEBUG-APPLY] " + address + " -> " + prefixCharacters(text, 40));
    value = text;
}

std::shared_ptr<TextValue> TextValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto read = create("");
    std::optional<std::string> address;
    try {
        read->value = container.decode<std::string>("value");
        if (auto id = container.decodeIfPresent<UUID>("id")) read->id_ = *id;
        address = container.decodeIfPresent<std::string>("osc_address");
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("TextValue", decoder, "Wrong type for Text");
    }
    read->oscAddress_ = std::move(address);
    // The publisher belongs to the main thread: a value read while a project loads elsewhere
    // binds there.
    if (MainQueue::isMainThread()) {
        read->subscribeToOSC();
    } else {
        MainQueue::async([weak = std::weak_ptr<TextValue>(read)] {
            if (auto self = weak.lock()) self->subscribeToOSC();
        });
    }
    return read;
}

void TextValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("value", value.get());
    container.encode("id", id_);
    container.encodeIfPresent("osc_address", oscAddress_);
}

}  // namespace quillora
