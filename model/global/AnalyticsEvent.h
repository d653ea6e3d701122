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
    struct SettingChanged {
        std::string setting;
        std::string value;
    };
    struct SyphonOutputToggled {
        bool enabled = false;
    };
    struct PerformanceSessionStarted {};
    struct PerformanceSessionEnded {
        int64_t durationSeconds = 0;
    };
    struct ActivationMilestoneReached {
        std::string milestone;
    };
    using Case = std::variant<EffectAdded, ParameterMapped, ParameterUnmapped, ChainCreated, ChainDuplicated,
                              ChainDeleted, ChainSwitched, SettingChanged, SyphonOutputToggled,
                              PerformanceSessionStarted, PerformanceSessionEnded, ActivationMilestoneReached>;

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
    static AnalyticsEvent settingChanged(std::string setting, std::string value) {
        return {SettingChanged{std::move(setting), std::move(value)}};
    }
    static AnalyticsEvent syphonOutputToggled(bool enabled) { return {SyphonOutputToggled{enabled}}; }
    static AnalyticsEvent performanceSessionStarted() { return {PerformanceSessionStarted{}}; }
    static AnalyticsEvent performanceSessionEnded(int64_t durationSeconds) {
        return {PerformanceSessionEnded{durationSeconds}};
    }
    static AnalyticsEvent activationMilestoneReached(std::string milestone) {
        return {ActivationMilestoneReached{std::move(milestone)}};
    }

    // "Effect Added", "Parameter Mapped", "Parameter Unmapped", "Chain Created", "Chain Duplicated",
    // "Chain Deleted", "Chain Switched", "Setting Changed", "Syphon Output Toggled", "Performance Session
    // Started", "Performance Session Ended", "Activation Milestone Reached".
    std::string displayName() const;
    AnalyticsProperties properties() const;
};

}  // namespace quillora
