#include "model/modulation/ADSREnvelope.h"

#include "model/values/FloatValueSimple.h"
#include "platform/coding/Codable.h"

namespace quillora {
namespace {

std::shared_ptr<FloatValueSimple> makeAttack() {
    return FloatValueSimple::create(FloatValueType::time, FloatValueSimple::Range{0, 2000}, 0.005f);
}
std::shared_ptr<FloatValueSimple> makeDecay() {
    return FloatValueSimple::create(FloatValueType::time, FloatValueSimple::Range{0, 2000}, 0.1f);
}
std::shared_ptr<FloatValueSimple> makeSustain() {
    return FloatValueSimple::create(FloatValueType::normalized, std::nullopt, 0.8f);
}
std::shared_ptr<FloatValueSimple> makeRelease() {
    return FloatValueSimple::create(FloatValueType::time, FloatValueSimple::Range{0, 3000}, 0.1f);
}

std::shared_ptr<FloatValueSimple> decodeStage(const KeyedDecodingContainer& container, std::string_view key,
                                              std::shared_ptr<FloatValueSimple> (*fresh)()) {
    try {
        if (auto stage = container.decodeIfPresent<std::shared_ptr<FloatValueSimple>>(key)) return *stage;
    } catch (const DecodingError&) {
    }
    return fresh();
}

}  // namespace

std::shared_ptr<ADSREnvelope> ADSREnvelope::create() {
    auto envelope = std::make_shared<ADSREnvelope>(Token{});
    envelope->observeStages();
    return envelope;
}

ADSREnvelope::ADSREnvelope(Token)
    : attack_(makeAttack()), decay_(makeDecay()), sustain_(makeSustain()), release_(makeRelease()) {}

ADSREnvelope::~ADSREnvelope() = default;

void ADSREnvelope::observeStages() {
    FloatValueSimple* stages[] = {attack_.get(), decay_.get(), sustain_.get(), release_.get()};
    for (int i = 0; i < 4; ++i) {
        cancellables_[i] = Subscription(stages[i]->objectWillChange.connect([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->objectWillChange.emit();
        }));
    }
}

void ADSREnvelope::setEnabled(bool enabled) {
    objectWillChange.emit();
    enabled_.store(enabled, std::memory_order_relaxed);
}

std::shared_ptr<ADSREnvelope> ADSREnvelope::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto envelope = std::make_shared<ADSREnvelope>(Token{});
    try {
        envelope->enabled_.store(container.decodeIfPresent<bool>("enabled").value_or(false));
    } catch (const DecodingError&) {
    }
    envelope->attack_ = decodeStage(container, "attack", makeAttack);
    envelope->decay_ = decodeStage(container, "decay", makeDecay);
    envelope->sustain_ = decodeStage(container, "sustain", makeSustain);
    envelope->release_ = decodeStage(container, "release", makeRelease);
    envelope->observeStages();
    return envelope;
}

void ADSREnvelope::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("enabled", enabled());
    container.encode("attack", attack_);
    container.encode("decay", decay_);
    container.encode("sustain", sustain_);
    container.encode("release", release_);
}

}  // namespace quillora
