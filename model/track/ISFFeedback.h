#pragma once

#include <memory>

#include "model/track/OpaqueStoredForm.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

namespace gpu {
class ImageBuffer;
}
class FloatValue;

// A track's feedback stage: the amount of the previous frame mixed back into the current one,
// and the shader scene that mixes them. The scene is kept as its stored form until the shader
// wrapper is loaded here; the render pass lives with the compositor.
class ISFFeedback : public std::enable_shared_from_this<ISFFeedback> {
public:
    using Frame = std::shared_ptr<gpu::ImageBuffer>;

    // The built-in "Feedback" scene, dry/wet 0.
    static std::shared_ptr<ISFFeedback> create();
    ISFFeedback(OpaqueStoredForm isfWrapper, std::shared_ptr<FloatValue> dryWet);
    ~ISFFeedback();

    // The stored form of the scene of the built-in shader with this name, not yet compiled.
    static OpaqueStoredForm bundledWrapper(const char* shaderName);

    // Main thread.
    const OpaqueStoredForm& isfWrapper() const { return *isfWrapper_; }
    const std::shared_ptr<FloatValue>& dryWet() const { return dryWet_; }
    // Carried with the settings; not stored.
    bool cleared = false;

    // Takes another stage's amount and cleared state and shares its scene; the frame this stage
    // kept to feed back belongs to what it showed before, so it is dropped.
    void copyState(const ISFFeedback& source);

    // Render side: the scene the frame uses, and the frame fed back on the next frame. Written
    // through the render-side write rule.
    const std::shared_ptr<const OpaqueStoredForm>& cachedIsfWrapper() const { return cachedIsfWrapper_; }
    const Frame& previousFrame() const { return previousFrame_; }
    // Returns the frame it displaced, for the caller to release outside its locks.
    Frame setPreviousFrame(Frame frame);

    // Required "isf_wrapper", optional "dry_wet"; any failure is "transform".
    static std::shared_ptr<ISFFeedback> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    std::shared_ptr<const OpaqueStoredForm> isfWrapper_;
    std::shared_ptr<FloatValue> dryWet_;
    std::shared_ptr<const OpaqueStoredForm> cachedIsfWrapper_;
    Frame previousFrame_;
};

template <>
struct Coding<ISFFeedback> {
    static std::string typeName() { return "ISFFeedback"; }
    static std::shared_ptr<ISFFeedback> decode(const Decoder& decoder) { return ISFFeedback::decode(decoder); }
    static void encode(Encoder& encoder, const ISFFeedback& feedback) { feedback.encode(encoder); }
};

}  // namespace quillora
