#include "model/sources/MIDIModule.h"

#include <algorithm>
#include <utility>

#include "model/project/Project.h"
#include "model/sources/MIDIParameterMappings.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"

namespace quillora {

std::shared_ptr<MIDIModule> MIDIModule::create() {
    auto module = std::make_shared<MIDIModule>(Token{});
    // Announced before the store: the new value is the one handed on.
    module->clockSubscription_ = module->isMIDIClockEnabled.sink([raw = module.get()](bool enabled) {
        raw->renderClockEnabled_.store(enabled, std::memory_order_release);
    });
    module->smoothingSubscription_ = module->controllerSmoothing.sink([raw = module.get()](float amount) {
        if (auto attached = raw->attachedProject()) attached->applyControllerSmoothing(amount);
    });
    return module;
}

MIDIModule::MIDIModule(Token) : processingQueue_(std::make_unique<SerialQueue>("com.quillora.midi-processing")) {}

MIDIModule::~MIDIModule() = default;

SerialQueue& MIDIModule::midiProcessingQueue() { return *processingQueue_; }

float MIDIModule::unitInterval(uint8_t value) {
    value = std::min<uint8_t>(value, 127);
    double unit = 1.0;
    if (value <= 64)
        unit = value / 128.0;
    else if (value < 127)
        unit = 0.5 + (value - 64) / 126.0;
    return static_cast<float>(unit);
}

void MIDIModule::setProject(std::weak_ptr<Project> project) {
    std::lock_guard lock(projectLock_);
    project_ = std::move(project);
}

std::shared_ptr<Project> MIDIModule::attachedProject() const {
    std::lock_guard lock(projectLock_);
    return project_.lock();
}

std::shared_ptr<MIDIParameterMappings> MIDIModule::inputManager() const {
    auto attached = attachedProject();
    return attached ? attached->midiManagerForInput() : nullptr;
}

void MIDIModule::receiveBatch(std::vector<MIDIEvent> events) {
    processingQueue_->async([weak = weak_from_this(), events = std::move(events)] {
        auto self = weak.lock();
        if (!self) return;
        for (const MIDIEvent& event : events) self->handleIncomingEvent(event);
    });
}

template <class Step>
void MIDIModule::postMainStep(Step step) {
    MainQueue::async([weak = weak_from_this(), step = std::move(step)] {
        auto self = weak.lock();
        if (!self) return;
        auto attached = self->attachedProject();
        if (!attached) return;
        step(*attached);
    });
}

void MIDIModule::handleIncomingEvent(const MIDIEvent& event) {
    const uint8_t channel = event.channel & 0x0F;
    const uint8_t number = event.number & 0x7F;
    switch (event.kind) {
        case MIDIEvent::Kind::noteOn: {
            const auto velocity = static_cast<uint8_t>(std::min<uint16_t>(event.value, 127));
            auto manager = inputManager();
            if (velocity == 0) {
                // A running-status note off.
                if (manager) manager->receiveNote(number, channel, false, 0);
                return;
            }
            if (manager) manager->receiveNote(number, channel, true, velocity);
            postMainStep([number, channel](Project& target) {
                target.midiManager().learnOrTriggerNote(number, channel, target);
            });
            return;
        }
        case MIDIEvent::Kind::noteOff:
            if (auto manager = inputManager()) manager->receiveNote(number, channel, false, 0);
            return;
        case MIDIEvent::Kind::controlChange: {
            const auto value = static_cast<uint8_t>(std::min<uint16_t>(event.value, 127));
            const float unit = unitInterval(value);
            auto manager = inputManager();
            if (!manager) return;
            manager->receiveControlChange(number, channel, value, unit);
            if (!manager->needsMainActorForCC()) return;
            postMainStep([number, channel, unit](Project& target) {
                MIDIParameterMappings& manager = target.midiManager();
                manager.reportControlChangeMappings(number, channel, target);
                if (manager.hasActiveTriggerLearning())
                    manager.completeTriggerLearnWithControlChange(number, channel);
                else if (manager.hasActiveLearning())
                    manager.completeControlChangeLearn(number, channel);
                else
                    manager.fireControlChangeTriggers(number, channel, target, unit);
            });
            return;
        }
        case MIDIEvent::Kind::programChange:
            if (auto manager = inputManager()) manager->receiveProgramChange(number, channel);
            postMainStep([number, channel](Project& target) {
                target.midiManager().learnOrTriggerProgramChange(number, channel, target);
            });
            return;
        case MIDIEvent::Kind::pitchBend: {
            const auto value = static_cast<uint16_t>(std::min<uint16_t>(event.value, 16383));
            auto manager = inputManager();
            if (!manager) return;
            manager->receivePitchBend(channel, value);
            if (!manager->needsMainActorForPitchbend()) return;
            postMainStep([channel, value](Project& target) {
                target.midiManager().learnOrTriggerPitchBend(channel, value, target);
            });
            return;
        }
        case MIDIEvent::Kind::other: return;
    }
}

}  // namespace quillora
