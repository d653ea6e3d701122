#include "model/parameters/ChainIndexEntries.h"

#include "model/chain/Chain.h"
#include "model/chain/ChainWalkStep.h"
#include "model/chain/ChainStateSnapshot.h"
#include "model/chain/ChainStateSnapshotManager.h"
#include "model/parameters/IndexRows.h"
#include "model/parameters/ParameterIndexable.h"
#include "model/parameters/VideoEffectIndexEntries.h"
#include "model/values/ChainMacro.h"

namespace quillora {
namespace {

constexpr std::string_view arrow = ParameterIndexEntry::separator;

// How deep the current walk is in nested chains, per thread: walks run on the main thread,
// and a walk on another thread keeps its own count.
thread_local int walkDepth = 0;

struct DepthGuard {
    DepthGuard() { ++walkDepth; }
    ~DepthGuard() { --walkDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

void appendBool(std::vector<ParameterIndexEntry>& list, const std::shared_ptr<BoolValue>& value, std::string path) {
    if (value) list.push_back(ParameterIndexEntry::initBool(value, std::move(path)));
}

void appendSlots(std::vector<ParameterIndexEntry>& list, const Chain::EffectList& slots, const std::string& prefix) {
    for (const auto& slot : slots)
        if (slot) VideoEffectIndexEntries::appendTo(list, *slot, prefix);
}

}  // namespace

std::vector<ParameterIndexEntry> ChainIndexEntries::entries(const Chain& chain, const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendTo(list, chain, prefix);
    return list;
}

std::vector<ParameterIndexEntry> ChainIndexEntries::entries(const Chain& chain, const Objects& objects,
                                                            const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    appendTo(list, chain, objects, prefix);
    return list;
}

void ChainIndexEntries::appendTo(std::vector<ParameterIndexEntry>& list, const Chain& chain,
                                 const std::string& prefix) {
    appendTo(list, chain, objectsOf(chain), prefix);
}

void ChainIndexEntries::appendTo(std::vector<ParameterIndexEntry>& list, const Chain& chain, const Objects& objects,
                                 const std::string& prefix) {
    if (walkDepth >= maximumDepth) return;
    // A chain already on the walk's path (one that holds itself) is listed once.
    ChainWalkStep<chainwalk::Index> step(chain.id);
    if (!step) return;
    DepthGuard guard;
    const std::string& p = prefix;
    appendBool(list, chain.trigger, p + " \u2192 Trigger");
    for (const auto& macro : chain.macros.get())
        if (macro && macro->value.get())
            list.push_back(
                ParameterIndexEntry::initFloat(macro->value.get(), p + std::string(arrow) + macro->name.get()));
    if (const auto& snapshots = chain.stateSnapshotManager.get()) {
        appendBool(list, snapshots->nextTrigger(), p + " \u2192 Snapshot Next");
        appendBool(list, snapshots->prevTrigger(), p + " \u2192 Snapshot Prev");
        appendBool(list, snapshots->randomTrigger(), p + " \u2192 Snapshot Random");
        // Empty slots are skipped and keep their number.
        const auto& slots = snapshots->slots();
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i]) appendBool(list, slots[i]->trigger(), numberedPath(p, " \u2192 Snapshot ", i + 1));
    }
    appendSlots(list, chain.videoEffects.get(), p);
    appendSlots(list, chain.preFeedback.get(), p + " Pre");
    appendSlots(list, chain.postFeedback.get(), p + " Post");
    appendEntries(list, objectEntries(objects, p));
}

ChainIndexEntries::Objects ChainIndexEntries::objectsOf(const Chain&) { return {}; }

std::vector<ParameterIndexEntry> ChainIndexEntries::objectEntries(const Objects& objects, const std::string& prefix) {
    std::vector<ParameterIndexEntry> list;
    const std::string& p = prefix;
    if (objects.track3DEnvironment)
        appendEntries(list, Legacy3DEnvironmentIndexEntries::environmentEntries(*objects.track3DEnvironment,
                                                                                p + " \u2192 3D Environment"));
    if (objects.scene3DCamera)
        appendEntries(list, Scene3DCameraIndexEntries::entries(*objects.scene3DCamera, p + " \u2192 3D Camera"));
    if (objects.pointFields) appendEntries(list, objects.pointFields->parameterIndexEntries(p));
    if (objects.pendingPointOperators)
        appendEntries(list,
                      objects.pendingPointOperators->parameterIndexEntries(p + " \u2192 Pending point behaviour"));
    if (objects.laserOscillator)
        appendEntries(
            list, LaserOscillatorIndexEntries::generatorEntries(*objects.laserOscillator, p + " \u2192 Oscillator"));
    if (objects.geometryGenerator)
        appendEntries(list, objects.geometryGenerator->parameterIndexEntries(p + " \u2192 Geometry"));
    for (const Scene3DObject& object : objects.scene3DObjects) {
        std::string o = p + std::string(arrow) + object.name;
        if (object.opacity) list.push_back(ParameterIndexEntry::initFloat(object.opacity, o + " \u2192 Opacity"));
        if (object.sdfRenderer) appendEntries(list, SDFIndexEntries::rendererEntries(*object.sdfRenderer, o));
        if (object.pointCloudRenderer)
            appendEntries(list, Metal3DIndexEntries::rendererEntries(*object.pointCloudRenderer, o));
        if (object.supportsPointOperators && object.renderOutputs)
            appendEntries(list, object.renderOutputs->parameterIndexEntries(o));
        if (object.pointOperators) appendEntries(list, object.pointOperators->parameterIndexEntries(o));
    }
    return list;
}

}  // namespace quillora
