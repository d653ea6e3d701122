#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/chain/SnapshotFadeSwitch.h"
#include "model/chain/SnapshotHeldSection.h"
#include "model/modulation/SnapshotDiscreteProviding.h"
#include "model/parameters/ChainIndexEntries.h"
#include "model/parameters/PointCloudIndexEntries.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class BoolValue;
class Chain;
class FloatValue;

// Where a chain's snapshots find what they keep besides effect slots: the indexed parameters,
// the providers of switches and choices, and the 3-D switches that a timed recall fades or
// holds. Pure reads of the published model; main thread.
//
// The 3-D parts are read as the models present them (Objects); the chain's own parts that are
// still kept as stored forms offer what their stored-form readers offer.
class ChainSnapshotSources {
public:
    using Provider = std::shared_ptr<const SnapshotDiscreteProviding>;
    using TrackingSettings = PointCloudIndexEntries::TrackingSettings;

    struct PointOperator {
        UUID id;
        std::shared_ptr<BoolValue> enabled;
        // The opacity-like amount that fades with the enabled switch, when the operator has one.
        std::shared_ptr<FloatValue> fadeAmount;
        // Its type was not recognised when the project was read.
        bool isUnknown = false;
        std::vector<PointOperator> groupChildren;
    };
    struct Scene3DObject {
        // Name, opacity, renderers, outputs and operator stack as the index reads them.
        ChainIndexEntries::Scene3DObject index;
        // The object's isEnabled; the writer also sets its render-side copy. Both hold the
        // object weakly.
        std::function<bool()> readIsEnabled;
        std::function<void(bool)> writeIsEnabled;
        // Beyond the object itself, in order: its SDF renderer, its point-cloud renderer, its
        // render outputs (when it supports point operators) and its operator stack.
        std::vector<Provider> providers;
        // The operators of its stack, in stack order.
        std::vector<PointOperator> pointOperators;
    };
    struct Objects {
        // The environment, camera, point fields and pending operators as the index reads them;
        // its scene3DObjects are not read here.
        ChainIndexEntries::Objects index;
        // In order: environment, camera, point fields, pending operators, as present.
        std::vector<Provider> providers;
        std::vector<Scene3DObject> scene3DObjects;
    };

    static Objects objectsOf(const Chain& chain);

    static std::vector<ParameterIndexEntry> snapshotIndexEntries(const Chain& chain, const Objects& objects);
    static std::vector<Provider> snapshotDiscreteProviders(const Chain& chain, const Objects& objects);
    static std::vector<SnapshotToggle> snapshotToggles(const Chain& chain, const Objects& objects);
    static std::vector<SnapshotChoice> snapshotChoices(const Chain& chain, const Objects& objects);
    static std::vector<TrackingSettings> pointTrackingSettings(const Chain& chain, const Objects& objects);
    // Given the switch keys a recall turns on: whether a choice applies at the start of a fade.
    static std::function<bool(const std::string&)> snapshotChoiceAppliesAtStart(const Chain& chain,
                                                                                const Objects& objects,
                                                                                const std::set<std::string>& keysOn);
    // The operator switches of objects a snapshot knows (by their visibility key) whose own
    // state the snapshot did not store.
    static std::vector<SnapshotToggle> unsavedSnapshotToggles(const Chain& chain, const Objects& objects,
                                                              const std::set<std::string>& storedKeys);
    static std::vector<SnapshotFadeSwitch> snapshotFadeSwitches(const Chain& chain, const Objects& objects);
    static std::vector<SnapshotHeldSection> snapshotHeldSections(const Chain& chain, const Objects& objects);

    // One 3-D object.
    static std::vector<Provider> objectProviders(const Scene3DObject& object);
    static std::vector<SnapshotToggle> objectToggles(const Scene3DObject& object);
    static std::vector<PointOperator> snapshotPointOperators(const Scene3DObject& object);
    static std::string visibilityKey(const Scene3DObject& object);
    static std::string snapshotEnabledKey(const PointOperator& pointOperator);
    static std::string overlayKey(const TrackingSettings& settings);
};

}  // namespace quillora
