#include "model/chain/LegacyWorldSeed.h"

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

std::set<std::string> keysOf(const KeyedDecodingContainer& container) {
    std::vector<std::string> all = container.allKeys();
    return {all.begin(), all.end()};
}

std::optional<std::vector<std::set<std::string>>> readLightKeys(const KeyedDecodingContainer& environment) {
    try {
        UnkeyedDecodingContainer lights = environment.nestedUnkeyedContainer("lights");
        std::vector<std::set<std::string>> result;
        while (!lights.isAtEnd()) result.push_back(keysOf(lights.nestedContainer()));
        return result;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

}  // namespace

std::shared_ptr<LegacyWorldSeed> LegacyWorldSeed::capture(const Decoder& decoder,
                                                          std::shared_ptr<OpaqueStoredForm> environment,
                                                          std::shared_ptr<OpaqueStoredForm> camera) {
    if (!environment && !camera) return nullptr;
    std::optional<KeyedDecodingContainer> container;
    try {
        container.emplace(decoder.container());
    } catch (const DecodingError&) {
        return nullptr;
    }
    auto seed = std::make_shared<LegacyWorldSeed>();
    if (environment) {
        try {
            KeyedDecodingContainer stored = container->nestedContainer("track3_d_environment");
            seed->environmentKeys.keys = keysOf(stored);
            seed->environmentKeys.lights = readLightKeys(stored);
        } catch (const DecodingError&) {
            seed->environmentKeys = EnvironmentKeys();
        }
    }
    if (camera) {
        try {
            seed->cameraKeys = keysOf(container->nestedContainer("scene3_d_camera"));
        } catch (const DecodingError&) {
        }
    }
    seed->environment = std::move(environment);
    seed->camera = std::move(camera);
    return seed;
}

}  // namespace quillora
