#pragma once

#include <string>

namespace quillora::isf {

// One entry of PASSES (after the version 1 upgrade).
struct ISFPass {
    // The buffer the pass renders into; empty renders into the output image.
    std::string target;
    bool persistent = false;
    // 32-bit float per channel instead of 8-bit.
    bool floatTarget = false;
    // Size expressions over $WIDTH, $HEIGHT and the inputs; empty means the full render size.
    std::string widthExpression;
    std::string heightExpression;
    std::string description;
};

}  // namespace quillora::isf
