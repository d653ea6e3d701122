#include "model/modulation/RadialMenuSlotContent.h"

#include <charconv>

#include "platform/coding/Codable.h"
#include "platform/coding/JSONCoding.h"

namespace quillora {
namespace {

// Standard base64 (padding optional); none for any other character.
std::optional<std::string> decodeBase64(std::string_view text) {
    auto sextet = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    std::string bytes;
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        int value = sextet(c);
        if (value < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return bytes;
}

// The kind an earlier version stored, from "source" or else from the JSON text in "preset".
std::optional<ParameterSource> legacyKind(const KeyedDecodingContainer& container) {
    try {
        if (auto raw = container.decodeIfPresent<std::string>("source"))
            if (auto kind = parameterSourceFromRawValue(*raw)) return kind;
    } catch (const DecodingError&) {
    }
    try {
        auto data = container.decodeIfPresent<std::string>("preset");
        if (!data) return std::nullopt;
        std::optional<std::string> text = decodeBase64(*data);
        if (!text) return std::nullopt;
        auto raw = decodeFromBytes<std::string>(*text);
        return parameterSourceFromRawValue(raw);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

ParameterSourceData convertedLegacySource(ParameterSource kind) {
    switch (kind) {
        case ParameterSource::color: return ParameterSourceData(ParameterSource::global, 0);
        case ParameterSource::quilloraListener:
            return ParameterSourceData(ParameterSource::osc, 0, std::string("/quillora/dovu/value/") + "0");
        case ParameterSource::mod1: return ParameterSourceData(ParameterSource::chainMacro, 0);
        case ParameterSource::mod2: return ParameterSourceData(ParameterSource::chainMacro, 1);
        case ParameterSource::mod3: return ParameterSourceData(ParameterSource::chainMacro, 2);
        default: break;
    }
    std::string_view raw = rawValue(kind);
    if (raw.starts_with("global") && raw.size() > 6 && kind != ParameterSource::globalSequencer &&
        kind != ParameterSource::globalLFO && kind != ParameterSource::globalValue) {
        std::string_view rest = raw.substr(6);
        int64_t number = 0;
        auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
        int64_t channel = error == std::errc() && end == rest.data() + rest.size() ? number - 1 : 0;
        return ParameterSourceData(ParameterSource::global, channel);
    }
    return ParameterSourceData(kind, 0);
}

}  // namespace

RadialMenuSlotContent RadialMenuSlotContent::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::string type = container.decode<std::string>("type");
    if (type == "action") {
        std::string raw = container.decode<std::string>("action");
        if (auto action = radialMenuActionFromRawValue(raw)) return RadialMenuSlotContent::action(*action);
        throw DecodingError::dataCorruptedForKey("action", container,
                                                 "Cannot initialize RadialMenuAction from invalid String value " + raw);
    }
    if (type == "mapping") return RadialMenuSlotContent::mapping(container.decode<RadialSlotMapping>("mapping"));
    if (type == "empty") return RadialMenuSlotContent::empty();
    if (type == "source") {
        std::optional<ParameterSource> kind = legacyKind(container);
        if (!kind) return RadialMenuSlotContent::empty();
        return RadialMenuSlotContent::mapping(RadialSlotMapping(convertedLegacySource(*kind)));
    }
    throw DecodingError::dataCorruptedForKey("type", container, "Cannot initialize SlotType from invalid String value " + type);
}

void RadialMenuSlotContent::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    if (auto* action = std::get_if<RadialMenuAction>(&value)) {
        container.encode("type", "action");
        container.encode("action", rawValue(*action));
    } else if (auto* mapping = std::get_if<RadialSlotMapping>(&value)) {
        container.encode("type", "mapping");
        container.encode("mapping", *mapping);
    } else {
        container.encode("type", "empty");
    }
}

}  // namespace quillora
