#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "platform/undo/UndoManager.h"

namespace quillora {

// Appends to a track-level list (post: the locked effects, else the locked pre effects); the
// undo step puts the list back as it was. Nothing to append registers nothing.
inline void appendLockedEffects(Track& track, const std::vector<std::shared_ptr<VideoEffect>>& slots, bool post,
                                UndoManager* undoManager) {
    if (slots.empty()) return;
    std::vector<std::shared_ptr<VideoEffect>> before = post ? track.lockedEffects() : track.lockedPreEffects();
    std::vector<std::shared_ptr<VideoEffect>> after = before;
    after.insert(after.end(), slots.begin(), slots.end());
    UndoManager::registerUndoAction(
        "Add Effect",
        [weak = track.weak_from_this(), before, post] {
            if (auto self = weak.lock()) post ? self->setLockedEffects(before) : self->setLockedPreEffects(before);
        },
        undoManager, &track);
    post ? track.setLockedEffects(std::move(after)) : track.setLockedPreEffects(std::move(after));
}

}  // namespace quillora
