#include "model/track/ISFFeedback.h"

#include <nlohmann/json.hpp>

#include "model/global/RenderMutex.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/gpu/ImageBuffer.h"

namespace quillora {

std::shared_ptr<ISFFeedback> ISFFeedback::create() {
    return std::make_shared<ISFFeedback>(bundledWrapper("Feedback"), FloatValue::create(0.0f));
}

ISFFeedback::ISFFeedback(OpaqueStoredForm isfWrapper, std::shared_ptr<FloatValue> dryWet)
    : isfWrapper_(std::make_shared<const OpaqueStoredForm>(std::move(isfWrapper))),
      dryWet_(std::move(dryWet)),
      cachedIsfWrapper_(isfWrapper_) {}

ISFFeedback::~ISFFeedback() = default;

OpaqueStoredForm ISFFeedback::bundledWrapper(const char* shaderName) {
    return OpaqueStoredForm(nlohmann::json{{"parameters", nlohmann::json::array()},
                                           {"isf_source", {{"bundled", {{"_0", shaderName}}}}}});
}

void ISFFeedback::copyState(const ISFFeedback& source) {
    if (&source == this) return;
    dryWet_->copyState(*source.dryWet_);
    cleared = source.cleared;
    isfWrapper_ = source.isfWrapper_;
    auto write = [wrapper = isfWrapper_](ISFFeedback& self) {
        self.cachedIsfWrapper_ = wrapper;
        self.previousFrame_.reset();
    };
    // A stage nobody holds yet has no render side to race with.
    auto self = weak_from_this().lock();
    if (!self) {
        write(*this);
        return;
    }
    renderMutexWrite([self = std::move(self), write]() mutable {
        write(*self);
        // The stage owns main-thread values: its last holder lets go of it there.
        MainQueue::async([self = std::move(self)] {});
    });
}

ISFFeedback::Frame ISFFeedback::setPreviousFrame(Frame frame) {
    std::swap(previousFrame_, frame);
    return frame;
}

std::shared_ptr<ISFFeedback> ISFFeedback::decode(const Decoder& decoder) {
    try {
        KeyedDecodingContainer container = decoder.container();
        OpaqueStoredForm wrapper = container.decode<OpaqueStoredForm>("isf_wrapper");
        if (!wrapper.isObject()) throw DecodingError::typeMismatch("ISFSceneWrapper", decoder, "transform");
        auto dryWet = container.decodeIfPresent<std::shared_ptr<FloatValue>>("dry_wet");
        return std::make_shared<ISFFeedback>(std::move(wrapper),
                                             dryWet && *dryWet ? std::move(*dryWet) : FloatValue::create(0.0f));
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("ISFFeedback", decoder, "transform");
    }
}

void ISFFeedback::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("isf_wrapper", *isfWrapper_);
    container.encode("dry_wet", *dryWet_);
}

}  // namespace quillora
