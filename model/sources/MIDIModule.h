#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "model/sources/MIDIEvent.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"

namespace quillora {

class MIDIParameterMappings;
class Project;
class SerialQueue;

// The process-wide MIDI service as the open project sees it: the MIDI clock switch, the
// controller smoothing of track faders and the dispatch of received channel-voice events to
// the project's MIDI manager. A dense stream of control changes is handled on the processing
// queue; the main queue is asked only for what needs it (learning, triggers, notes and
// program changes).
class MIDIModule : public ObservableObject, public std::enable_shared_from_this<MIDIModule> {
    struct Token {};

public:
    static std::shared_ptr<MIDIModule> create();
    explicit MIDIModule(Token);
    ~MIDIModule() override;
    MIDIModule(const MIDIModule&) = delete;
    MIDIModule& operator=(const MIDIModule&) = delete;

    // The project the module is attached to; none while no project is open. Set on the main
    // thread while events may arrive on the processing queue.
    void setProject(std::weak_ptr<Project> project);
    std::shared_ptr<Project> attachedProject() const;

    // Setting it copies the value to renderClockEnabled at once.
    Published<bool> isMIDIClockEnabled{false, this};
    // Read off the main thread with the clock.
    bool renderClockEnabled() const { return renderClockEnabled_.load(std::memory_order_acquire); }
    // Setting it hands the amount to the attached project's track faders.
    Published<float> controllerSmoothing{0, this};

    // "com.quillora.midi-processing".
    SerialQueue& midiProcessingQueue();
    // The events of one received packet (clock messages already taken out), dispatched in
    // order on the processing queue; dropped when the module is gone by then.
    void receiveBatch(std::vector<MIDIEvent> events);
    // The fast step at once on the calling thread; main-thread steps are posted.
    void handleIncomingEvent(const MIDIEvent& event);

    // A 7-bit controller value as a unit-interval value: v/128 up to 64, then
    // 0.5 + (v − 64)/126, and exactly 1 for 127.
    static float unitInterval(uint8_t value);

private:
    // The attached project's MIDI manager, held for one event off the main thread.
    std::shared_ptr<MIDIParameterMappings> inputManager() const;
    template <class Step>
    void postMainStep(Step step);

    mutable std::mutex projectLock_;
    std::weak_ptr<Project> project_;
    std::atomic<bool> renderClockEnabled_{false};
    Subscription clockSubscription_;
    Subscription smoothingSubscription_;
    std::unique_ptr<SerialQueue> processingQueue_;
};

}  // namespace quillora
