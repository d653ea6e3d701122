#include "model/parameters/SelectSnapshot.h"

#include "model/parameters/SnapshotModulators.h"
#include "model/values/SelectValue.h"

namespace quillora {

SelectSnapshot SelectSnapshot::capture(SelectValue& value) {
    SelectSnapshot snapshot;
    snapshot.selected = value.selected();
    SnapshotModulators::capture(snapshot, value);
    return snapshot;
}

void SelectSnapshot::apply(SelectValue& value) const {
    value.setSelected(selected);
    SnapshotModulators::apply(*this, value);
}

SelectSnapshot SelectSnapshot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    SelectSnapshot snapshot;
    snapshot.selected = container.decode<int64_t>("selected");
    SnapshotModulators::decode(snapshot, container);
    return snapshot;
}

void SelectSnapshot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("selected", selected);
    SnapshotModulators::encode(*this, container);
}

}  // namespace quillora
