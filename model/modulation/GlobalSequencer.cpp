#include "model/modulation/GlobalSequencer.h"

#include "model/modulation/Sequencer.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

GlobalSequencer::GlobalSequencer(std::string initialName, std::shared_ptr<Sequencer> initialSequencer)
    : name(std::move(initialName), this),
      sequencer(initialSequencer ? std::move(initialSequencer) : Sequencer::create()) {}

GlobalSequencer::~GlobalSequencer() = default;

float GlobalSequencer::update(float clockValue, uint64_t frame) {
    float product = sequencer->evaluate(clockValue, frame) * sequencer->amount()->renderedValue();
    sequencer->setLastOutput(product);
    // A NaN always differs, so it is written.
    if (!(product == _renderedValue)) {
        _renderedValue = product;
        renderedValue.store(product, std::memory_order_relaxed);
    }
    return product;
}

std::shared_ptr<GlobalSequencer> GlobalSequencer::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::string name = container.decode<std::string>("name");
    auto stored = container.decode<std::shared_ptr<Sequencer>>("sequencer");
    return std::make_shared<GlobalSequencer>(std::move(name), std::move(stored));
}

void GlobalSequencer::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("name", name.get());
    container.encode("sequencer", sequencer);
}

}  // namespace quillora
