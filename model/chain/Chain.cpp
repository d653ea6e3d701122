#include "model/chain/Chain.h"

namespace quillora {

Chain::Chain() = default;

}  // namespace quillora
