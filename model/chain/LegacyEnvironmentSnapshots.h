#pragma once

#include <memory>
#include <vector>

#include "model/modulation/SnapshotDiscreteProviding.h"

namespace quillora {

class OpaqueStoredForm;

// The switches and choices that chain snapshots keep of a chain's legacy 3-D environment, read
// from and written into its stored form, which the chain keeps as read: the nine look switches
// "env.glow" … "env.pcShadow", the switches of each light keyed by its intensity value's id,
// and the choice "env.godRayQuality". A light stored without an intensity id has no key that
// survives a reload and offers nothing. Every record holds the environment weakly.
class LegacyEnvironmentSnapshots final : public SnapshotDiscreteProviding {
public:
    explicit LegacyEnvironmentSnapshots(std::weak_ptr<OpaqueStoredForm> environment);

    std::vector<SnapshotToggle> snapshotToggles() const override;
    std::vector<SnapshotChoice> snapshotChoices() const override;

private:
    std::weak_ptr<OpaqueStoredForm> environment_;
};

}  // namespace quillora
