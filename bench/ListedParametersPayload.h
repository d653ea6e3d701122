#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/parameters/Parameter.h"
#include "model/parameters/RendererIndexSource.h"
#include "model/track/RendererPayload.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/uuid/UUID.h"

namespace quillora::bench {

// A slot payload that draws nothing and lists float parameters "p0", "p1"... for the index and
// the snapshot bank, as a shader slot with that many inputs would.
class ListedParametersPayload final : public RendererPayload, public RendererIndexSource {
public:
    ListedParametersPayload(std::string name, int parameterCount, float initialValue) : name_(std::move(name)) {
        for (int i = 0; i < parameterCount; ++i)
            parameters_.push_back(Parameter::create("p" + std::to_string(i), ParameterType::float_,
                                                    FloatValue::create(initialValue)));
    }
    std::optional<UUID> id() const override { return id_; }
    std::string name() const override { return name_; }
    void encode(Encoder& encoder) const override { encoder.container().encode("name", name_); }
    std::vector<std::shared_ptr<Parameter>> indexSceneParameters() const override { return parameters_; }

private:
    std::string name_;
    UUID id_ = UUID::random();
    std::vector<std::shared_ptr<Parameter>> parameters_;
};

}  // namespace quillora::bench
