#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace quillora {

// A property value handed to the analytics client: text, an integer or a Boolean.
using AnalyticsPropertyValue = std::variant<std::string, int64_t, bool>;
using AnalyticsProperties = std::map<std::string, AnalyticsPropertyValue>;

// A usage event: its display name is the event name the analytics service receives, its
// properties come from the payload.
struct AnalyticsEvent {
    struct EffectAdded {
        std::string effectName;
        std::string type;
    };
    struct ParameterMapped {
        std::string source;
        bool isFirstTime = false;
    };
    struct ParameterUnmapped {
        std::string source;
    };
    struct ChainCreated {};
    // The track's type label ("Layer", "3D", ... or "unknown").
    struct ChainDuplicated {
        std::string trackType;
    };
    struct ChainDeleted {
        std::string trackType;
    };
    struct ChainSwitched {
        std::string trackType;
    };
    using Case = std::variant<EffectAdded, ParameterMapped, ParameterUnmapped, ChainCreated, ChainDuplicated,
                              ChainDeleted, ChainSwitched>;

    Case value;

    static AnalyticsEvent effectAdded(std::string effectName, std::string type) {
        return {EffectAdded{std::move(effectName), std::move(type)}};
    }
    static AnalyticsEvent parameterMapped(std::string source, bool isFirstTime) {
        return {ParameterMapped{std::move(source), isFirstTime}};
    }
    static AnalyticsEvent parameterUnmapped(std::string source) { return {ParameterUnmapped{std::move(source)}}; }
    static AnalyticsEvent chainCreated() { return {ChainCreated{}}; }
    static AnalyticsEvent chainDuplicated(std::string trackType) { return {ChainDuplicated{std::move(trackType)}}; }
    static AnalyticsEvent chainDeleted(std::string trackType) { return {ChainDeleted{std::move(trackType)}}; }
    static AnalyticsEvent chainSwitched(std::string trackType) { return {ChainSwitched{std::move(trackType)}}; }

    // "Effect Added", "Parameter Mapped", "Parameter Unmapped", "Chain Created", "Chain Duplicated",
    // "Chain Deleted", "Chain Switched".
    std::string displayName() const;
    AnalyticsProperties properties() const;
};

}  // namespace quillora
