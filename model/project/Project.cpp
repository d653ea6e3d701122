#include "model/project/Project.h"

#include "model/global/RenderMutex.h"
#include "model/modulation/GlobalTime.h"
#include "model/modulation/ManualModSources.h"
#include "model/parameters/ProjectIndexEntries.h"
#include "model/sources/MIDIParameterMappings.h"
#include "model/sources/TimelineAutomation.h"
#include "model/track/Track.h"

namespace quillora {

std::shared_ptr<Project> Project::create() { return std::make_shared<Project>(Token{}); }

Project::Project(Token)
    : time_(std::make_shared<GlobalTime>()),
      midiManager_(std::make_shared<MIDIParameterMappings>()),
      modSources_(std::make_shared<ManualModSources>()) {}

Project::~Project() = default;

void Project::setMidiManager(std::shared_ptr<MIDIParameterMappings> manager) {
    renderMutexWrite([weak = weak_from_this(), manager = std::move(manager)]() mutable {
        if (auto self = weak.lock()) self->midiManager_.swap(manager);
    });
}

void Project::setTimeline(std::shared_ptr<TimelineAutomation> timeline) {
    renderMutexWrite([weak = weak_from_this(), timeline = std::move(timeline)]() mutable {
        if (auto self = weak.lock()) self->timeline_.swap(timeline);
    });
}

void Project::refreshParameterIndex() { parameterIndex = ProjectIndexEntries::buildIndex(*this); }

}  // namespace quillora
