#include "model/modulation/ADSRPresetManager.h"

#include <algorithm>

#include "model/modulation/ADSREnvelope.h"
#include "platform/coding/StoredLists.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/defaults/UserDefaults.h"

namespace quillora {

ADSRPresetManager& ADSRPresetManager::shared() {
    static ADSRPresetManager manager(UserDefaults::standard());
    return manager;
}

ADSRPresetManager::ADSRPresetManager(UserDefaults& defaults) : defaults_(defaults) { load(); }

ADSRPreset ADSRPresetManager::makePreset(const std::string& name, const ADSREnvelope& envelope) {
    return ADSRPreset{UUID::random(),
                      name,
                      "slider.horizontal.3",
                      envelope.attack().inputValue(),
                      envelope.decay().inputValue(),
                      envelope.sustain().inputValue(),
                      envelope.release().inputValue()};
}

void ADSRPresetManager::save(const ADSRPreset& preset) {
    std::vector<ADSRPreset> presets = userPresets.get();
    auto existing = std::find_if(presets.begin(), presets.end(), [&](const ADSRPreset& p) { return p.id == preset.id; });
    if (existing != presets.end())
        *existing = preset;
    else
        presets.push_back(preset);
    userPresets = std::move(presets);
    persist();
}

void ADSRPresetManager::persist() {
    std::string bytes;
    try {
        bytes = encodeToBytes(userPresets.get());
    } catch (const EncodingError&) {
        return;
    }
    defaults_.setString(userDefaultsKey, bytes);
}

void ADSRPresetManager::load() {
    std::optional<nlohmann::json> stored = defaults_.objectForKey(userDefaultsKey);
    if (!stored) return;
    try {
        // The list is kept as JSON text; an array stored as such is read too.
        // Presets are found by id: an unreadable one is dropped alone.
        using Presets = BoundedStoredList<ADSRPreset, limits::maximumListLength>;
        if (stored->is_string())
            userPresets = decodeFromBytes<Presets>(stored->get<std::string>()).present();
        else
            userPresets = decodeFromJSON<Presets>(*stored).present();
    } catch (const DecodingError&) {
    }
}

}  // namespace quillora
