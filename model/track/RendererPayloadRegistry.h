#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/coding/CodingFwd.h"

namespace quillora {

class RendererPayload;

// The readers of renderer payloads, keyed by the stored kind name ("gif", "camera", ...).
// Engines register theirs at start-up; reading a kind without a reader keeps its stored form.
class RendererPayloadRegistry {
public:
    // Reads the value under "_0"; throws DecodingError for a bad payload.
    using Reader = std::function<std::shared_ptr<RendererPayload>(const Decoder&)>;

    static void registerReader(std::string_view kindName, Reader reader);
    static void unregisterReader(std::string_view kindName);
    // The reader of the kind, or an empty function.
    static Reader reader(std::string_view kindName);
};

}  // namespace quillora
