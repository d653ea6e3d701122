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
    using Case = std::variant<EffectAdded, ParameterMapped, ParameterUnmapped>;

    Case value;

    static AnalyticsEvent effectAdded(std::string effectName, std::string type) {
        return {EffectAdded{std::move(effectName), std::move(type)}};
    }
    static AnalyticsEvent parameterMapped(std::string source, bool isFirstTime) {
        return {ParameterMapped{std::move(source), isFirstTime}};
    }
    static AnalyticsEvent parameterUnmapped(std::string source) { return {ParameterUnmapped{std::move(source)}}; }

    // "Effect Added", "Parameter Mapped", "Parameter Unmapped".
    std::string displayName() const;
    AnalyticsProperties properties() const;
};

}  // namespace quillora
