#include "model/parameters/ParameterSnapshot.h"

#include "model/parameters/Parameter.h"
#include "platform/coding/Codable.h"

namespace quillora {

ParameterSnapshot ParameterSnapshot::capture(const Parameter& parameter) {
    return ParameterSnapshot{parameter.name, SnapshotValue::capture(parameter.value)};
}

void ParameterSnapshot::apply(const Parameter& parameter) const { value.apply(parameter.value); }

ParameterSnapshot ParameterSnapshot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    ParameterSnapshot snapshot;
    snapshot.name = container.decode<std::string>("name");
    snapshot.value = container.decode<SnapshotValue>("value");
    return snapshot;
}

void ParameterSnapshot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("name", name);
    container.encode("value", value);
}

}  // namespace quillora
