#include "model/parameters/ParameterPresetValue.h"

#include "platform/coding/Codable.h"

namespace quillora {

ParameterPresetValue ParameterPresetValue::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    ParameterPresetValue result;
    result.name = container.decode<std::string>("name");
    result.type = container.decode<ParameterType>("type");
    result.value = container.decode<PresetValue>("value");
    return result;
}

void ParameterPresetValue::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("name", name);
    container.encode("type", type);
    container.encode("value", value);
}

}  // namespace quillora
