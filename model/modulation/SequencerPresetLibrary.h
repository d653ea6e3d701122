#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/modulation/SequencerPreset.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"

namespace quillora {

// The user's sequencer presets, read once from their files and written as they change. Held
// by value; several presets may share an id. Main thread.
class SequencerPresetLibrary : public ObservableObject {
public:
    static SequencerPresetLibrary& shared();
    // Reads the preset files now.
    SequencerPresetLibrary();

    Published<std::vector<SequencerPreset>> userPresets{{}, this};

    // Writes the preset's file and appends it.
    void addPreset(const SequencerPreset& preset);
    // Removes the file named by the id, then every preset with the id.
    void deletePreset(std::string_view id);
    // Renames the first preset with the id and writes its file again.
    void renamePreset(std::string_view id, std::string name);
};

}  // namespace quillora
