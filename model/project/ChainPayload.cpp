#include "model/project/ChainPayload.h"

#include <string>

#include "model/chain/Chain.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/JSONCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/log/Log.h"

namespace quillora {

std::shared_ptr<Chain> ChainPayload::decode(std::string_view bytes) {
    if (bytes.size() > limits::maximumChainPayloadBytes)
        throw DecodingError::dataCorrupted({{}, "The chain payload is too large (" + std::to_string(bytes.size()) +
                                                    " bytes, more than " +
                                                    std::to_string(limits::maximumChainPayloadBytes) + ").",
                                            nullptr});
    return decodeFromBytes<std::shared_ptr<Chain>>(bytes);
}

std::shared_ptr<Chain> ChainPayload::decodeOrNone(std::string_view bytes) {
    try {
        return decode(bytes);
    } catch (const DecodingError& error) {
        logLine(std::string("[CHAIN] payload refused: ") + error.what());
        return nullptr;
    }
}

}  // namespace quillora
