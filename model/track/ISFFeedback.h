#pragma once

#include <memory>

#include "model/track/OpaqueStoredForm.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

class FloatValue;

// A track's feedback stage: the amount of the previous frame mixed back into the current one,
// and the shader scene that mixes them. The scene is kept as its stored form until the shader
// wrapper is loaded here; the render pass lives with the compositor.
class ISFFeedback {
public:
    // The built-in "Feedback" scene, dry/wet 0.
    static std::shared_ptr<ISFFeedback> create();
    ISFFeedback(OpaqueStoredForm isfWrapper, std::shared_ptr<FloatValue> dryWet);
    ~ISFFeedback();

    // The stored form of the scene of the built-in shader with this name, not yet compiled.
    static OpaqueStoredForm bundledWrapper(const char* shaderName);

    const OpaqueStoredForm& isfWrapper() const { return isfWrapper_; }
    const std::shared_ptr<FloatValue>& dryWet() const { return dryWet_; }
    // Carried with the settings; not stored.
    bool cleared = false;

    // Required "isf_wrapper", optional "dry_wet"; any failure is "transform".
    static std::shared_ptr<ISFFeedback> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    OpaqueStoredForm isfWrapper_;
    std::shared_ptr<FloatValue> dryWet_;
};

template <>
struct Coding<ISFFeedback> {
    static std::string typeName() { return "ISFFeedback"; }
    static std::shared_ptr<ISFFeedback> decode(const Decoder& decoder) { return ISFFeedback::decode(decoder); }
    static void encode(Encoder& encoder, const ISFFeedback& feedback) { feedback.encode(encoder); }
};

}  // namespace quillora
