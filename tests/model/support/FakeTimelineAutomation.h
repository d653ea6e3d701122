#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "model/sources/TimelineAutomation.h"

namespace quillora::testing {

// A timeline whose render-side state the test sets by hand.
class FakeTimelineAutomation : public TimelineAutomation {
public:
    struct Recorded {
        UUID parameterId;
        double time;
        double value;
    };

    std::map<UUID, double> laneValues;  // parameters with a playable lane, and their value
    std::set<UUID> touched;
    bool recording = false;
    uint64_t generation = 0;
    std::optional<double> head;
    std::vector<Recorded> recorded;
    int overriddenCount = 0;

    bool hasPlayableLane(const UUID& id) const override { return laneValues.contains(id); }
    double laneValueAtPlayhead(const UUID& id) const override { return laneValues.at(id); }
    bool isFrameTouched(const UUID& id) const override { return touched.contains(id); }
    bool isRecording() const override { return recording; }
    uint64_t overrideGeneration() const override { return generation; }
    std::optional<double> recordHead() const override { return head; }
    void recordParameterValue(const UUID& id, double time, double value) override {
        if (laneValues.contains(id)) recorded.push_back({id, time, value});
    }
    float laneMappingValue(const UUID&, float) const override { return 0; }
    bool isTransportPulseFrame(bool) const override { return false; }
    void noteParameterOverridden() override { ++overriddenCount; }
};

}  // namespace quillora::testing
