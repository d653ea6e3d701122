#include "model/appstate/AppState.h"

#include <utility>

#include "model/global/RenderMutex.h"

namespace quillora {

void AppState::setCuedTrackID(std::optional<UUID> trackId) {
    cuedTrackID_ = trackId;
    renderMutexWrite([weak = weak_from_this(), trackId] {
        if (auto self = weak.lock()) self->cachedCuedTrackID = trackId;
    });
}

void AppState::setModalView(std::optional<ModalView> view) {
    objectWillChange.emit();
    rightPane_ = std::move(view);
}

}  // namespace quillora
