#pragma once

#include <memory>
#include <string_view>

namespace quillora {

class Chain;

// Reads a chain that came from outside as one payload (pasted, dropped or downloaded). The
// payload is refused above limits::maximumChainPayloadBytes, and the chain reader refuses
// chains nested deeper than limits::maximumChainNesting, so a crafted payload can neither
// exhaust memory nor run the reader's stack out.
struct ChainPayload {
    // Throws DecodingError (dataCorrupted) for a payload that is too large or unreadable.
    static std::shared_ptr<Chain> decode(std::string_view bytes);
    // None, with a log line, where decode throws.
    static std::shared_ptr<Chain> decodeOrNone(std::string_view bytes);
};

}  // namespace quillora
