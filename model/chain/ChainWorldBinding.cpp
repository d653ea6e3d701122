#include "model/chain/ChainWorldBinding.h"

#include "platform/coding/Codable.h"

namespace quillora {

ChainWorldBinding::Slot ChainWorldBinding::Slot::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::string mode = "follow";
    try {
        mode = container.decodeIfPresent<std::string>("mode").value_or("follow");
    } catch (const DecodingError&) {
    }
    std::optional<UUID> id;
    try {
        id = container.decodeIfPresent<UUID>("slot");
    } catch (const DecodingError&) {
    }
    if (!id) return followWorld();
    if (mode == "recall") return recall(*id);
    if (mode == "pinned") return pinned(*id);
    return followWorld();
}

void ChainWorldBinding::Slot::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    switch (mode) {
        case Mode::recall:
            container.encode("mode", "recall");
            container.encode("slot", slotID);
            break;
        case Mode::pinned:
            container.encode("mode", "pinned");
            container.encode("slot", slotID);
            break;
        case Mode::followWorld: container.encode("mode", "follow"); break;
    }
}

const ChainWorldBinding& ChainWorldBinding::defaultBinding() {
    static const ChainWorldBinding binding;
    return binding;
}

ChainWorldBinding ChainWorldBinding::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    auto slot = [&container](const char* key) {
        try {
            return container.decodeIfPresent<Slot>(key).value_or(Slot::followWorld());
        } catch (const DecodingError&) {
            return Slot::followWorld();
        }
    };
    ChainWorldBinding binding;
    binding.camera = slot("camera");
    binding.lightRig = slot("light_rig");
    binding.atmosphere = slot("atmosphere");
    return binding;
}

void ChainWorldBinding::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("camera", camera);
    container.encode("light_rig", lightRig);
    container.encode("atmosphere", atmosphere);
}

}  // namespace quillora
