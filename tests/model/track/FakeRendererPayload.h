#pragma once

// A renderer payload for tests: counts its life-cycle calls and carries mappable values.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/parameters/MappableParameter.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/RendererPayload.h"
#include "model/track/VideoEffect.h"
#include "platform/coding/Codable.h"

namespace quillora::testing {

class FakeRendererPayload : public RendererPayload {
public:
    explicit FakeRendererPayload(std::string name = "Fake", std::optional<UUID> id = UUID::random())
        : name_(std::move(name)), id_(id) {}

    std::optional<UUID> id() const override { return id_; }
    std::string name() const override { return name_; }
    void encode(Encoder& encoder) const override {
        KeyedEncodingContainer container = encoder.container();
        container.encode("name", name_);
        container.encodeIfPresent("id", id_);
    }
    void start() override { ++starts; }
    void stop() override { ++stops; }
    void tearDown() override { ++tearDowns; }
    void releaseShaderScenes() override { ++releases; }
    void regenerateIDs() override {
        if (id_) id_ = UUID::random();
        ++regenerations;
    }
    std::vector<std::shared_ptr<MappableParameter>> mappableParameters() const override { return parameters; }

    int starts = 0;
    int stops = 0;
    int tearDowns = 0;
    int releases = 0;
    int regenerations = 0;
    std::vector<std::shared_ptr<MappableParameter>> parameters;

private:
    std::string name_;
    std::optional<UUID> id_;
};

inline std::shared_ptr<VideoEffect> slotWith(ISFRenderWrapper::Kind kind, std::shared_ptr<RendererPayload> payload,
                                             EffectType type = EffectType::layer) {
    return VideoEffect::create(ISFRenderWrapper::payload(kind, std::move(payload)), type);
}

}  // namespace quillora::testing
