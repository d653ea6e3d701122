#include "model/modulation/GlobalADSR.h"

#include "model/modulation/ADSREnvelope.h"
#include "platform/coding/Codable.h"

namespace quillora {

GlobalADSR::GlobalADSR(std::string initialName, std::shared_ptr<ADSREnvelope> envelope)
    : name(std::move(initialName), this), envelope_(envelope ? std::move(envelope) : ADSREnvelope::create()) {
    if (!envelope_->enabled()) envelope_->setEnabled(true);
}

GlobalADSR::~GlobalADSR() = default;

std::shared_ptr<GlobalADSR> GlobalADSR::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::optional<UUID> id = container.decodeIfPresent<UUID>("id");
    std::string name = container.decodeIfPresent<std::string>("name").value_or("Global ADSR");
    auto envelope = container.decodeIfPresent<std::shared_ptr<ADSREnvelope>>("envelope").value_or(nullptr);
    auto adsr = std::make_shared<GlobalADSR>(std::move(name), std::move(envelope));
    if (id) adsr->id = *id;
    return adsr;
}

void GlobalADSR::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("name", name.get());
    container.encode("envelope", envelope_);
}

}  // namespace quillora
