#pragma once

#include <memory>

#include "model/values/CombineOp.h"

namespace quillora {

class FloatValue;

// One enabled combine layer as the render thread folds it.
struct CombineRenderLayer {
    CombineOp op;
    std::shared_ptr<FloatValue> input;
};

}  // namespace quillora
