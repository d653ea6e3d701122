#include "render/isf/ISFLayerTransform.h"

#include <nlohmann/json.hpp>

#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"
#include "platform/log/Log.h"
#include "render/isf/ISFSceneWrapper.h"

namespace quillora {

ISFLayerTransform::ISFLayerTransform() : wrapper(ISFSceneWrapper::initBundled("Transform")) {}

ISFLayerTransform::ISFLayerTransform(std::shared_ptr<ISFSceneWrapper> wrapper) : wrapper(std::move(wrapper)) {}

std::shared_ptr<ISFLayerTransform> ISFLayerTransform::copy() const {
    try {
        auto copied = decodeFromJSON<std::shared_ptr<ISFLayerTransform>>(encodeToJSON(*this));
        copied->wrapper->selectDefaults = wrapper->selectDefaults;
        return copied;
    } catch (const std::exception& error) {
        logf("[ISFLayerTransform] copy fell back to a new transform: %s", error.what());
        return std::make_shared<ISFLayerTransform>();
    }
}

std::shared_ptr<ISFLayerTransform> ISFLayerTransform::decode(const Decoder& decoder) {
    try {
        KeyedDecodingContainer container = decoder.container();
        return std::make_shared<ISFLayerTransform>(container.decode<std::shared_ptr<ISFSceneWrapper>>("wrapper"));
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("ISFLayerTransform", decoder, "transform");
    }
}

void ISFLayerTransform::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("wrapper", *wrapper);
}

}  // namespace quillora
