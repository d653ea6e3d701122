#pragma once

#include <string>
#include <vector>

#include "model/modulation/ADSRPreset.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"

namespace quillora {

class ADSREnvelope;
class UserDefaults;

// The user's envelope presets, kept as one JSON array in the user defaults. Main thread.
class ADSRPresetManager : public ObservableObject {
public:
    static constexpr const char* userDefaultsKey = "quillora.adsr.userPresets";

    // The process-wide manager over the standard defaults, loaded at first use.
    static ADSRPresetManager& shared();
    // A manager over another store (tests); loads at once.
    explicit ADSRPresetManager(UserDefaults& defaults);

    // In the order they were first saved.
    Published<std::vector<ADSRPreset>> userPresets{{}, this};

    // A new preset from the envelope's four inputs, with the icon "slider.horizontal.3".
    static ADSRPreset makePreset(const std::string& name, const ADSREnvelope& envelope);
    // Writes the preset into the envelope's stages.
    static void applyPreset(const ADSRPreset& preset, ADSREnvelope& envelope) { preset.apply(envelope); }

    // Replaces the preset with the same id in place, else appends; then stores the list.
    void save(const ADSRPreset& preset);
    void persist();
    // An unreadable stored list leaves the list empty, silently.
    void load();

private:
    UserDefaults& defaults_;
};

}  // namespace quillora
