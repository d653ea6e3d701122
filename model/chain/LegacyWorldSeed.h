#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/track/OpaqueStoredForm.h"
#include "platform/coding/CodingFwd.h"

namespace quillora {

// The per-chain 3-D environment and camera of an older project, waiting to be adopted into the
// project's world, with the names of the keys the stored objects held: values a stored object
// lacked get identifiers derived from the chain when the world takes them over.
class LegacyWorldSeed {
public:
    struct EnvironmentKeys {
        std::set<std::string> keys;
        // Per stored light, its key names; none when "lights" is missing or holds a non-object.
        std::optional<std::vector<std::set<std::string>>> lights = std::vector<std::set<std::string>>();
    };

    std::shared_ptr<OpaqueStoredForm> environment;
    EnvironmentKeys environmentKeys;
    std::shared_ptr<OpaqueStoredForm> camera;
    std::set<std::string> cameraKeys;
    bool didDeriveMintedIDs = false;

    // None when both are absent or the decoder holds no keyed object.
    static std::shared_ptr<LegacyWorldSeed> capture(const Decoder& decoder, std::shared_ptr<OpaqueStoredForm> environment,
                                                    std::shared_ptr<OpaqueStoredForm> camera);
};

}  // namespace quillora
