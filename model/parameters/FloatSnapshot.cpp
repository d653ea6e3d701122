#include "model/parameters/FloatSnapshot.h"

#include "model/parameters/SnapshotModulators.h"
#include "model/values/FloatValue.h"

namespace quillora {

FloatSnapshot FloatSnapshot::capture(FloatValue& value) {
    FloatSnapshot snapshot;
    snapshot.inputValue = value.displayedValue();
    SnapshotModulators::capture(snapshot, value);
    snapshot.quilloraListenerChannel = value.quilloraListenerChannel();
    return snapshot;
}

void FloatSnapshot::apply(FloatValue& value) const {
    value.setInputValue(inputValue);
    SnapshotModulators::apply(*this, value);
    value.setQuilloraListenerChannel(quilloraListenerChannel);
}

FloatSnapshot FloatSnapshot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    FloatSnapshot snapshot;
    snapshot.inputValue = container.decode<float>("inputValue");
    SnapshotModulators::decode(snapshot, container);
    snapshot.quilloraListenerChannel = container.decode<int64_t>("quilloraListenerChannel");
    return snapshot;
}

void FloatSnapshot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("inputValue", inputValue);
    SnapshotModulators::encode(*this, container);
    container.encode("quilloraListenerChannel", quilloraListenerChannel);
}

}  // namespace quillora
