#include "model/modulation/SequencerStepMenu.h"

#include <atomic>

namespace quillora {
namespace {

std::atomic<bool> shown{false};

}  // namespace

bool SequencerStepMenu::isShown() { return shown.load(std::memory_order_relaxed); }

void SequencerStepMenu::setShown(bool value) { shown.store(value, std::memory_order_relaxed); }

}  // namespace quillora
