#include "model/appstate/AppState.h"

#include "model/appstate/PreviewedEffect.h"

namespace quillora {

const PreviewedEffect* AppState::previewedEffectForChain(const AppState* appState, const UUID& chainId) {
    if (!appState || !appState->cachedPreviewedFX) return nullptr;
    const PreviewedEffect& previewed = *appState->cachedPreviewedFX;
    if (!previewed.targetId || *previewed.targetId != chainId) return nullptr;
    return &previewed;
}

}  // namespace quillora
