#pragma once

#include "model/track/ISFRenderWrapper.h"
#include "model/track/OpaqueStoredForm.h"
#include "model/track/RendererPayload.h"

namespace quillora {

// A renderer whose kind has no reader in this build: its stored form is kept and written back
// unchanged, so the slot survives a save. It renders nothing.
class StoredRendererPayload : public RendererPayload {
public:
    StoredRendererPayload(ISFRenderWrapper::Kind kind, OpaqueStoredForm storedForm);

    ISFRenderWrapper::Kind kind() const { return kind_; }
    const OpaqueStoredForm& storedForm() const { return storedForm_; }

    std::optional<UUID> id() const override { return storedForm_.identifier(); }
    // The kind's fixed name, or the name the stored form carries for kinds named by content.
    std::string name() const override;
    void encode(Encoder& encoder) const override;
    void regenerateIDs() override;

private:
    ISFRenderWrapper::Kind kind_;
    OpaqueStoredForm storedForm_;
};

}  // namespace quillora
