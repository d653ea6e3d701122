#include "model/track/ISFFeedback.h"

#include <nlohmann/json.hpp>

#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"

namespace quillora {

std::shared_ptr<ISFFeedback> ISFFeedback::create() {
    return std::make_shared<ISFFeedback>(bundledWrapper("Feedback"), FloatValue::create(0.0f));
}

ISFFeedback::ISFFeedback(OpaqueStoredForm isfWrapper, std::shared_ptr<FloatValue> dryWet)
    : isfWrapper_(std::move(isfWrapper)), dryWet_(std::move(dryWet)) {}

ISFFeedback::~ISFFeedback() = default;

OpaqueStoredForm ISFFeedback::bundledWrapper(const char* shaderName) {
    return OpaqueStoredForm(nlohmann::json{{"parameters", nlohmann::json::array()},
                                           {"isf_source", {{"bundled", {{"_0", shaderName}}}}}});
}

std::shared_ptr<ISFFeedback> ISFFeedback::decode(const Decoder& decoder) {
    try {
        KeyedDecodingContainer container = decoder.container();
        OpaqueStoredForm wrapper = container.decode<OpaqueStoredForm>("isf_wrapper");
        if (!wrapper.isObject()) throw DecodingError::typeMismatch("ISFSceneWrapper", decoder, "transform");
        auto dryWet = container.decodeIfPresent<std::shared_ptr<FloatValue>>("dry_wet");
        return std::make_shared<ISFFeedback>(std::move(wrapper),
                                             dryWet && *dryWet ? std::move(*dryWet) : FloatValue::create(0.0f));
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("ISFFeedback", decoder, "transform");
    }
}

void ISFFeedback::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("isf_wrapper", isfWrapper_);
    container.encode("dry_wet", *dryWet_);
}

}  // namespace quillora
