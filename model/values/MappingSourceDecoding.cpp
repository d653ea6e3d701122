#include "model/values/MappingSourceDecoding.h"

#include "platform/coding/Codable.h"

namespace quillora {

ParameterSourceData legacyMappingFromKind(ParameterSource kind, int64_t channel) {
    ParameterSource newKind = kind;
    int64_t newChannel = channel;
    std::optional<std::string> address;
    switch (kind) {
        case ParameterSource::color:
            newKind = ParameterSource::global;
            newChannel = 0;
            break;
        case ParameterSource::quilloraListener:
            newKind = ParameterSource::osc;
            address = ParameterSourceData::extensionChannelAddress(channel);
            break;
        case ParameterSource::mod1:
        case ParameterSource::mod2:
        case ParameterSource::mod3:
            newKind = ParameterSource::chainMacro;
            newChannel = static_cast<int64_t>(kind) - static_cast<int64_t>(ParameterSource::mod1);
            break;
        default: break;  // global1…global8 are converted by the initializer itself
    }
    ParameterSourceData mapping(newKind, newChannel, std::move(address));
    mapping.displayValue = mapping.source == ParameterSource::midi;
    return mapping;
}

std::optional<ParameterSourceData> decodeMappingSource(const KeyedDecodingContainer& container, std::string_view key) {
    try {
        if (auto mapping = container.decodeIfPresent<ParameterSourceData>(key)) return mapping;
    } catch (const DecodingError&) {
        // Not a mapping record: perhaps the older bare kind.
    }
    try {
        auto text = container.decodeIfPresent<std::string>(key);
        if (!text) return std::nullopt;
        auto kind = parameterSourceFromRawValue(*text);
        if (!kind) return std::nullopt;
        return legacyMappingFromKind(*kind, 0);
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

}  // namespace quillora
