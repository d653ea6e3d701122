#include "model/modulation/SequencerPresetLibrary.h"

#include <algorithm>

#include "model/files/QuilloraFileManager.h"

namespace quillora {

SequencerPresetLibrary& SequencerPresetLibrary::shared() {
    static SequencerPresetLibrary library;
    return library;
}

SequencerPresetLibrary::SequencerPresetLibrary() : userPresets(QuilloraFileManager::loadSequencerPresets(), this) {}

void SequencerPresetLibrary::addPreset(const SequencerPreset& preset) {
    QuilloraFileManager::saveSequencerPreset(preset);
    std::vector<SequencerPreset> presets = userPresets.get();
    presets.push_back(preset);
    userPresets = std::move(presets);
}

void SequencerPresetLibrary::deletePreset(std::string_view id) {
    QuilloraFileManager::deleteSequencerPreset(id);
    std::vector<SequencerPreset> presets = userPresets.get();
    std::erase_if(presets, [&](const SequencerPreset& preset) { return preset.id == id; });
    userPresets = std::move(presets);
}

void SequencerPresetLibrary::renamePreset(std::string_view id, std::string name) {
    std::vector<SequencerPreset> presets = userPresets.get();
    auto found = std::find_if(presets.begin(), presets.end(), [&](const SequencerPreset& preset) { return preset.id == id; });
    if (found == presets.end()) return;
    found->name = std::move(name);
    SequencerPreset renamed = *found;
    userPresets = std::move(presets);
    QuilloraFileManager::saveSequencerPreset(renamed);
}

}  // namespace quillora
