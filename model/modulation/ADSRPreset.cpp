#include "model/modulation/ADSRPreset.h"

#include "model/modulation/ADSREnvelope.h"
#include "model/values/FloatValueSimple.h"
#include "platform/coding/Codable.h"

namespace quillora {

const std::vector<ADSRPreset>& ADSRPreset::builtIn() {
    static const std::vector<ADSRPreset> presets = [] {
        auto make = [](const char* name, const char* icon, float a, float d, float s, float r) {
            return ADSRPreset{UUID::random(), name, icon, a, d, s, r};
        };
        return std::vector<ADSRPreset>{
            make("Pluck", "music.note", 0.001f, 0.09f, 0, 0.026666667f),
            make("Stab", "bolt.fill", 0.001f, 0.03f, 0.25f, 0.033333335f),
            make("Punch", "hand.tap.fill", 0.001f, 0.02f, 0, 0.01f),
            make("Organ", "waveform", 0.0025f, 0, 1, 0.0033333334f),
            make("Pad", "cloud.fill", 0.4f, 0.1f, 0.8f, 0.5f),
            make("Swell", "arrow.up.right", 0.75f, 0.05f, 0.9f, 0.26666668f),
            make("Gate", "square.fill", 0.001f, 0, 1, 0.00066666666f),
            make("Bow", "ferry.fill", 0.2f, 0.05f, 0.7f, 0.2f),
        };
    }();
    return presets;
}

void ADSRPreset::apply(ADSREnvelope& envelope) const {
    // Each setter posts the thread copy to the render queue before it stores the input.
    envelope.attack().setInputValue(attackNorm);
    envelope.decay().setInputValue(decayNorm);
    envelope.sustain().setInputValue(sustainNorm);
    envelope.release().setInputValue(releaseNorm);
}

ADSRPreset ADSRPreset::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    return ADSRPreset{container.decode<UUID>("id"),           container.decode<std::string>("name"),
                      container.decode<std::string>("icon"),  container.decode<float>("attackNorm"),
                      container.decode<float>("decayNorm"),   container.decode<float>("sustainNorm"),
                      container.decode<float>("releaseNorm")};
}

void ADSRPreset::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("id", id);
    container.encode("name", name);
    container.encode("icon", icon);
    container.encode("attackNorm", attackNorm);
    container.encode("decayNorm", decayNorm);
    container.encode("sustainNorm", sustainNorm);
    container.encode("releaseNorm", releaseNorm);
}

}  // namespace quillora
