#pragma once

// A slot renderer for index tests: a payload that lists scene parameters and its own fields.

#include <memory>
#include <string>
#include <vector>

#include "model/parameters/Parameter.h"
#include "model/parameters/RendererIndexSource.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/RendererPayload.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Coding.h"
#include "platform/coding/KeyedEncodingContainer.h"

namespace quillora::testing {

class FakeIndexedRenderer final : public RendererPayload, public RendererIndexSource {
public:
    FakeIndexedRenderer(std::string name, std::vector<std::shared_ptr<Parameter>> scene,
                        VideoEffectIndexEntries::Renderer fields = {})
        : name_(std::move(name)), scene_(std::move(scene)), fields_(std::move(fields)) {}

    std::optional<UUID> id() const override { return id_; }
    std::string name() const override { return name_; }
    void encode(Encoder& encoder) const override { encoder.container().encode("name", name_); }
    std::vector<std::shared_ptr<Parameter>> indexSceneParameters() const override { return scene_; }
    VideoEffectIndexEntries::Renderer indexRenderer() const override { return fields_; }

private:
    UUID id_ = UUID::random();
    std::string name_;
    std::vector<std::shared_ptr<Parameter>> scene_;
    VideoEffectIndexEntries::Renderer fields_;
};

inline std::shared_ptr<VideoEffect> slotWith(ISFRenderWrapper::Kind kind, std::string name,
                                             std::vector<std::shared_ptr<Parameter>> scene,
                                             VideoEffectIndexEntries::Renderer fields = {}) {
    auto payload = std::make_shared<FakeIndexedRenderer>(std::move(name), std::move(scene), std::move(fields));
    return VideoEffect::createEffect(ISFRenderWrapper::payload(kind, payload));
}

inline std::shared_ptr<Parameter> floatNamed(const std::string& name) {
    return Parameter::create(name, ParameterType::float_, FloatValue::create(0.5f));
}

}  // namespace quillora::testing
