#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/modulation/ProjectParameterIndex.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"

namespace quillora {

class AudioAnalysisTable;
class GlobalTime;
class ManualModSources;
class MIDIParameterMappings;
class SoundSignalTable;
class TimelineAutomation;
class Track;

// The open project document. So far it carries what parameter values read of it during a
// frame: the frame counter, the time base, the timeline, the MIDI assignments and the
// modulation sources.
class Project : public ObservableObject, public std::enable_shared_from_this<Project> {
    struct Token {};

public:
    static std::shared_ptr<Project> create();
    explicit Project(Token);
    ~Project() override;

    // Advanced once per compositor frame on the render thread.
    uint64_t renderFrame = 0;
    // Render-side copy of the HDR output switch.
    bool cachedHDREnabled = false;

    GlobalTime& time() { return *time_; }
    MIDIParameterMappings& midiManager() { return *midiManager_; }
    void setMidiManager(std::shared_ptr<MIDIParameterMappings> manager);
    ManualModSources& modSources() { return *modSources_; }
    // The timeline, when one is attached.
    TimelineAutomation* timeline() const { return timeline_.get(); }
    const std::shared_ptr<TimelineAutomation>& timelineReference() const { return timeline_; }
    void setTimeline(std::shared_ptr<TimelineAutomation> timeline);

    Published<std::vector<std::shared_ptr<Track>>> tracks{{}, this};

    // What mapped values read of the audio analysis (held weakly: the engine owns it) and of
    // the sound design's signals; set before frames run.
    std::weak_ptr<AudioAnalysisTable> audioAnalysis;
    std::shared_ptr<SoundSignalTable> soundSignals;

    // Every indexed parameter by identifier; empty until the first refresh. Main thread.
    ProjectParameterIndex parameterIndex = ProjectParameterIndex::empty();
    // Rebuilds the index from a fresh walk of the project, after edits of its structure.
    void refreshParameterIndex();

private:
    std::shared_ptr<GlobalTime> time_;
    std::shared_ptr<MIDIParameterMappings> midiManager_;
    std::shared_ptr<ManualModSources> modSources_;
    std::shared_ptr<TimelineAutomation> timeline_;
};

}  // namespace quillora
