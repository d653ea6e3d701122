#include "model/values/FloatValueRenderer.h"

namespace quillora {

void FloatValueRenderer::setValue(float value) {
    if (value != this->value() && observerCount() > 0) objectWillChange.emit();
    value_.store(value, std::memory_order_relaxed);
}

void FloatValueRenderer::setIsActive(bool active, int announceFrom) {
    if (active != isActive() && observerCount() >= announceFrom) objectWillChange.emit();
    isActive_.store(active, std::memory_order_relaxed);
}

}  // namespace quillora
