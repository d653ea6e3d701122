#include "model/values/ChainMacro.h"

#include <utility>

#include "model/global/RenderMutex.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"

namespace quillora {

std::shared_ptr<ChainMacro> ChainMacro::create(std::string name) {
    return create(std::move(name), FloatValue::create(0.5f));
}

std::shared_ptr<ChainMacro> ChainMacro::create(std::string name, std::shared_ptr<FloatValue> value) {
    auto macro = std::make_shared<ChainMacro>(Token{}, std::move(name), std::move(value));
    macro->mirrorValue();
    return macro;
}

// Nobody else can reach a new macro yet: its render copy starts as the value itself.
ChainMacro::ChainMacro(Token, std::string name, std::shared_ptr<FloatValue> floatValue)
    : name(std::move(name), this), value(floatValue, this), _renderValue(floatValue) {}

ChainMacro::~ChainMacro() = default;

void ChainMacro::mirrorValue() {
    valueSubscription_ = value.sink([weak = weak_from_this()](const std::shared_ptr<FloatValue>& replacement) {
        renderMutexWrite([weak, replacement] {
            auto self = weak.lock();
            if (!self) return;
            // The replaced value is released on the main thread, not inside a frame.
            MainQueue::async([old = std::exchange(self->_renderValue, replacement)] {});
        });
    });
}

std::shared_ptr<ChainMacro> ChainMacro::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    UUID id = container.decode<UUID>("id");
    std::string name = container.decode<std::string>("name");
    std::shared_ptr<FloatValue> value = container.decode<std::shared_ptr<FloatValue>>("value");
    auto macro = create(std::move(name), std::move(value));
    macro->id = id;
    return macro;
}

void ChainMacro::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("name", name.get());
    container.encode("value", value.get());
}

}  // namespace quillora
