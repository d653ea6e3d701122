#include "platform/coding/SingleValueEncodingContainer.h"

#include <nlohmann/json.hpp>

namespace quillora {

void SingleValueEncodingContainer::encodeNil() { *encoder_.slot_ = nullptr; }

}  // namespace quillora
