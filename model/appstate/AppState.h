#pragma once

#include <memory>
#include <optional>

#include "model/appstate/AddTarget.h"
#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

struct PreviewedEffect;
class Track;
class UndoManager;

// The interface state of a project window. So far it carries what the render thread reads of
// it: the render-side copy of the previewed effect.
class AppState : public ObservableObject, public std::enable_shared_from_this<AppState> {
public:
    // Render side: written through the render-side write rule, read inside the render pass.
    // Project::previewedEffectForChain reads it.
    std::shared_ptr<const PreviewedEffect> cachedPreviewedFX;

    // Window edits of the project: the undo manager, the cue, the edited track, the modal pane.
    // The global state owns the undo manager; the window only reaches it.
    std::weak_ptr<UndoManager> undoManager;
    // Setting the cue copies it to cachedCuedTrackID through the render-side write rule.
    const std::optional<UUID>& cuedTrackID() const { return cuedTrackID_; }
    void setCuedTrackID(std::optional<UUID> trackId);
    std::optional<UUID> cachedCuedTrackID;
    Published<std::shared_ptr<Track>> currentTrack{nullptr, this};
    // The open modal pane (the add panel, the browser...), none when closed.
    struct ModalView {
        enum class Kind : uint8_t { add, browser, manageTracks, shaderGenerator, midiSettings };
        Kind kind = Kind::add;
        std::optional<AddTarget> target;
    };
    const std::optional<ModalView>& rightPane() const { return rightPane_; }
    void setModalView(std::optional<ModalView> view);

private:
    std::optional<UUID> cuedTrackID_;
    std::optional<ModalView> rightPane_;
};

}  // namespace quillora
