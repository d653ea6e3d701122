#include "model/modulation/GlobalValue.h"

#include "model/global/RenderMutex.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

std::shared_ptr<GlobalValue> GlobalValue::create(std::string name) {
    return std::make_shared<GlobalValue>(Token{}, std::move(name), FloatValue::create(0.5f));
}

GlobalValue::GlobalValue(Token, std::string initialName, std::shared_ptr<FloatValue> value)
    : name(std::move(initialName), this), floatValue_(value), _renderFloatValue(std::move(value)) {}

GlobalValue::~GlobalValue() = default;

void GlobalValue::setFloatValue(std::shared_ptr<FloatValue> value) {
    objectWillChange.emit();
    floatValue_ = value;
    renderMutexWrite([weak = weak_from_this(), value = std::move(value)] {
        if (auto self = weak.lock()) self->_renderFloatValue = value;
    });
}

float GlobalValue::update(Project* project) {
    FloatValue* value = _renderFloatValue.get();
    if (!value) return renderedValue();
    value->updateForFrame(nullptr, project, nullptr);
    float result = value->renderedValue();
    renderedValue_.store(result, std::memory_order_relaxed);
    return result;
}

std::shared_ptr<GlobalValue> GlobalValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::optional<UUID> id = container.decodeIfPresent<UUID>("id");
    std::string name = container.decodeIfPresent<std::string>("name").value_or("Global Value");
    std::shared_ptr<FloatValue> value;
    try {
        if (auto stored = container.decodeIfPresent<std::shared_ptr<FloatValue>>("float_value")) value = *stored;
    } catch (const DecodingError&) {
    }
    if (!value) value = FloatValue::create(0.5f);
    auto global = std::make_shared<GlobalValue>(Token{}, std::move(name), std::move(value));
    if (id) global->id = *id;
    return global;
}

void GlobalValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("name", name.get());
    container.encode("float_value", floatValue_);
}

}  // namespace quillora
