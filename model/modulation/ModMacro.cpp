#include "model/modulation/ModMacro.h"

#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/coding/StoredLimits.h"

namespace quillora {

ModMacro::ModMacro(std::string name, float value)
    : value_(value), name_(std::move(name)), renderedValue_(value), midiValue_(FloatValue::create(value)) {}

ModMacro::~ModMacro() = default;

void ModMacro::setValue(float value) {
    objectWillChange.emit();
    value_ = value;
    valueDidSet();
}

void ModMacro::setValueWhileUnshared(float value) {
    value_ = value;
    renderedValue_.store(value_, std::memory_order_relaxed);
    const auto& map = midiValue_->map();
    if (!map || map->source != ParameterSource::midi) midiValue_->setValueWhileUnshared(value_);
}

void ModMacro::setName(std::string name) {
    objectWillChange.emit();
    name_ = std::move(name);
}

void ModMacro::valueDidSet() {
    renderedValue_.store(value_, std::memory_order_relaxed);
    const auto& map = midiValue_->map();
    if (!map || map->source != ParameterSource::midi) midiValue_->setValue(value_);
}

std::shared_ptr<ModMacro> ModMacro::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::string name = container.decode<std::string>("name");
    float value = container.decode<float>("value");
    auto macro = std::make_shared<ModMacro>(std::move(name), value);
    if (auto stored = container.decodeIfPresent<std::shared_ptr<FloatValue>>("midiValue")) {
        macro->midiValue_ = *stored;
        // A mapped value keeps its own stored input.
        if (!macro->midiValue_->map()) macro->midiValue_->setValueWhileUnshared(value);
    }
    return macro;
}

float ModMacro::storedValue() const { return midiValue_->map() ? value_ : midiValue_->inputValue(); }

void ModMacro::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("name", name_);
    container.encode("value", storedValue());
    container.encode("midiValue", midiValue_);
}

void ModMacro::encodeLegacyCopy(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("name", name_.size() <= limits::maximumLegacyMacroNameBytes ? name_ : std::string());
    container.encode("value", storedValue());
}

}  // namespace quillora
