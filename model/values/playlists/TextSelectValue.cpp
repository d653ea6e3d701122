#include "model/values/playlists/TextSelectValue.h"

#include "platform/coding/Codable.h"

namespace quillora {

std::shared_ptr<TextSelectValue> TextSelectValue::create(ItemList sources) {
    auto value = std::make_shared<TextSelectValue>(Token{});
    value->finishCreation(std::move(sources));
    return value;
}

TextSelectValue::TextSelectValue(Token) {}

TextSelectValue::~TextSelectValue() = default;

void TextSelectValue::commitSelection(int64_t index) {
    storeSelected(index);
    notifySelection();
}

void TextSelectValue::notifySelection() {
    auto target = delegate();
    if (!target) return;
    if (auto item = selectedSource())
        target->didSelectSource(item);
    else
        target->didClearSource();
}

void TextSelectValue::addSource(std::shared_ptr<TextValueWrapper> item) {
    ItemList items = sources();
    items.push_back(std::move(item));
    setSources(std::move(items));
    commitSelection(static_cast<int64_t>(sources().size()) - 1);
}

std::shared_ptr<TextSelectValue> TextSelectValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto value = std::make_shared<TextSelectValue>(Token{});
    try {
        value->decodeCommon(container, false);
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("TextSelectValue", decoder, "Wrong type for TextSelectValue");
    }
    value->finishDecoding(true);
    return value;
}

void TextSelectValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    encodeCommon(container);
}

}  // namespace quillora
