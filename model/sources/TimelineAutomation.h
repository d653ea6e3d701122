#pragma once

#include <cstdint>
#include <optional>

#include "platform/uuid/UUID.h"

namespace quillora {

// What parameter values read from, and record into, the project's timeline while a frame is
// evaluated. The timeline (output/timeline) implements it from its render-side copies; every
// render-side call runs inside the render pass and must neither wait nor allocate.
class TimelineAutomation {
public:
    virtual ~TimelineAutomation() = default;

    // Automation is on, the parameter has an enabled lane, and the lane has points.
    virtual bool hasPlayableLane(const UUID& parameterId) const = 0;
    // The parameter's lane at the render playhead.
    virtual double laneValueAtPlayhead(const UUID& parameterId) const = 0;
    // Set by a controller or by hand in the current frame.
    virtual bool isFrameTouched(const UUID& parameterId) const = 0;
    virtual bool isRecording() const = 0;
    // Raised when live overrides must expire.
    virtual uint64_t overrideGeneration() const = 0;
    // The record head in seconds; none while not recording.
    virtual std::optional<double> recordHead() const = 0;
    // Appends (time, value) to the parameter's lane, when it has one, and notes that the lane
    // is being written.
    virtual void recordParameterValue(const UUID& parameterId, double time, double value) = 0;

    // A mapping of kind timeline: the lane's curve at the timeline's progress; 0 without the lane.
    virtual float laneMappingValue(const UUID& laneId, float tempo) const = 0;
    // A mapping of kind transport: true in the frame of the last start (or stop) pulse.
    virtual bool isTransportPulseFrame(bool start) const = 0;

    // Main thread: one more parameter has its automation overridden.
    virtual void noteParameterOverridden() = 0;
};

}  // namespace quillora
