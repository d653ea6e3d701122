#include "model/parameters/BoolSnapshot.h"

#include "model/parameters/SnapshotModulators.h"
#include "model/values/BoolValue.h"

namespace quillora {

BoolSnapshot BoolSnapshot::capture(BoolValue& value) {
    BoolSnapshot snapshot;
    snapshot.isOn = value.isOn();
    SnapshotModulators::capture(snapshot, value);
    snapshot.threshold = value.threshold();
    snapshot.isMomentary = value.isMomentary;
    return snapshot;
}

void BoolSnapshot::apply(BoolValue& value) const {
    value.setIsOn(isOn);
    SnapshotModulators::apply(*this, value);
    value.setThreshold(threshold);
    value.isMomentary = isMomentary;
}

BoolSnapshot BoolSnapshot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    BoolSnapshot snapshot;
    snapshot.isOn = container.decode<bool>("isOn");
    SnapshotModulators::decode(snapshot, container);
    snapshot.threshold = container.decode<float>("threshold");
    snapshot.isMomentary = container.decode<bool>("isMomentary");
    return snapshot;
}

void BoolSnapshot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("isOn", isOn);
    SnapshotModulators::encode(*this, container);
    container.encode("threshold", threshold);
    container.encode("isMomentary", isMomentary);
}

}  // namespace quillora
