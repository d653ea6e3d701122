#include "model/modulation/RadialSlotMapping.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "model/modulation/LFOSlave.h"
#include "model/modulation/MinMaxValue.h"
#include "model/parameters/MappableParameter.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/Codable.h"

namespace quillora {
namespace {

std::string trimmed(std::string_view text) {
    size_t first = text.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) return {};
    size_t last = text.find_last_not_of(" \t\n");
    return std::string(text.substr(first, last - first + 1));
}

std::string upperCased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

void combine(size_t& seed, size_t value) { seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2); }

}  // namespace

std::optional<RadialSlotMapping> RadialSlotMapping::capture(const MappableParameter& parameter) {
    const std::optional<ParameterSourceData>& map = parameter.map();
    if (!map) return std::nullopt;
    RadialSlotMapping mapping(*map);
    if (const auto& scale = parameter.scale()) {
        mapping.scaleMin = scale->minValue();
        mapping.scaleMax = scale->maxValue();
        mapping.scaleInvert = scale->invertValue();
        mapping.scaleSmoothingActive = scale->smoothingActive();
        mapping.scaleSmoothRise = scale->smoothRise().inputValue();
        mapping.scaleSmoothFall = scale->smoothFall().inputValue();
        mapping.scaleOffset = scale->offset();
    }
    if (const auto& lfo = parameter.lfo()) {
        mapping.lfoType = lfo->type();
        mapping.lfoMultiplier = lfo->multiplier();
        mapping.lfoTimeSource = lfo->timeSource();
        mapping.lfoPhaseOffset = lfo->phaseOffset().inputValue();
    }
    return mapping;
}

std::string RadialSlotMapping::sourceLabel() const {
    std::string label(shortLabel(sourceData.source));
    if (sourceData.channel >= 1) label += " " + std::to_string(sourceData.channel + 1);
    return label;
}

std::optional<std::string> RadialSlotMapping::lfoLabel() const {
    if (sourceData.source != ParameterSource::lfo || !lfoType || !lfoMultiplier) return std::nullopt;
    return upperCased(trimmed(barsLabel(*lfoMultiplier)) + " | " + std::string(waveformName(*lfoType)));
}

bool operator==(const RadialSlotMapping& a, const RadialSlotMapping& b) {
    return a.sourceData == b.sourceData && a.scaleMin == b.scaleMin && a.scaleMax == b.scaleMax &&
           a.scaleInvert == b.scaleInvert && a.lfoType == b.lfoType && a.lfoMultiplier == b.lfoMultiplier;
}

size_t RadialSlotMapping::hash() const {
    size_t seed = 0;
    combine(seed, std::hash<std::string_view>()(rawValue(sourceData.source)));
    combine(seed, std::hash<int64_t>()(sourceData.channel));
    combine(seed, sourceData.oscAddress ? std::hash<std::string>()(*sourceData.oscAddress) : 0);
    combine(seed, std::hash<float>()(scaleMin));
    combine(seed, std::hash<float>()(scaleMax));
    combine(seed, std::hash<bool>()(scaleInvert));
    combine(seed, lfoType ? static_cast<size_t>(*lfoType) + 1 : 0);
    combine(seed, lfoMultiplier ? static_cast<size_t>(*lfoMultiplier) + 1 : 0);
    return seed;
}

RadialSlotMapping RadialSlotMapping::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    RadialSlotMapping mapping(container.decode<ParameterSourceData>("sourceData"));
    mapping.scaleMin = container.decode<float>("scaleMin");
    mapping.scaleMax = container.decode<float>("scaleMax");
    mapping.scaleInvert = container.decode<bool>("scaleInvert");
    mapping.scaleSmoothingActive = container.decode<bool>("scaleSmoothingActive");
    mapping.scaleSmoothRise = container.decode<float>("scaleSmoothRise");
    mapping.scaleSmoothFall = container.decode<float>("scaleSmoothFall");
    mapping.scaleOffset = container.decode<float>("scaleOffset");
    mapping.lfoType = container.decodeIfPresent<LFOType>("lfoType");
    mapping.lfoMultiplier = container.decodeIfPresent<TimeMultiplier>("lfoMultiplier");
    mapping.lfoTimeSource = container.decodeIfPresent<TimeSource>("lfoTimeSource");
    mapping.lfoPhaseOffset = container.decodeIfPresent<float>("lfoPhaseOffset");
    mapping.openMappingOnSelect = container.decode<bool>("openMappingOnSelect");
    return mapping;
}

void RadialSlotMapping::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("sourceData", sourceData);
    container.encode("scaleMin", scaleMin);
    container.encode("scaleMax", scaleMax);
    container.encode("scaleInvert", scaleInvert);
    container.encode("scaleSmoothingActive", scaleSmoothingActive);
    container.encode("scaleSmoothRise", scaleSmoothRise);
    container.encode("scaleSmoothFall", scaleSmoothFall);
    container.encode("scaleOffset", scaleOffset);
    container.encodeIfPresent("lfoType", lfoType);
    container.encodeIfPresent("lfoMultiplier", lfoMultiplier);
    container.encodeIfPresent("lfoTimeSource", lfoTimeSource);
    container.encodeIfPresent("lfoPhaseOffset", lfoPhaseOffset);
    container.encode("openMappingOnSelect", openMappingOnSelect);
}

}  // namespace quillora
