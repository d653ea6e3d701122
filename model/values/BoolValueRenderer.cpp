#include "model/values/BoolValueRenderer.h"

namespace quillora {

void BoolValueRenderer::setIsOn(bool on) {
    if (on != isOn() && observerCount() > 0) objectWillChange.emit();
    isOn_.store(on, std::memory_order_relaxed);
}

}  // namespace quillora
