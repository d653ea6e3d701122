#include "model/chain/ChainSnapshotSources.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "model/chain/Chain.h"
#include "model/chain/LegacyEnvironmentSnapshots.h"
#include "model/modulation/SnapshotAccessors.h"
#include "model/parameters/Legacy3DEnvironmentIndexEntries.h"
#include "model/parameters/Metal3DIndexEntries.h"
#include "model/parameters/ParameterIndexable.h"
#include "model/parameters/RendererIndexSource.h"
#include "model/parameters/SDFIndexEntries.h"
#include "model/parameters/Scene3DCameraIndexEntries.h"
#include "model/track/RendererPayload.h"
#include "model/track/VideoEffect.h"
#include "model/values/BoolValue.h"
#include "model/values/FloatValue.h"

namespace quillora {
namespace {

using Provider = ChainSnapshotSources::Provider;
using Scene3DObject = ChainSnapshotSources::Scene3DObject;

constexpr std::string_view arrow = ParameterIndexEntry::separator;

template <class Visit>
void forEachSlot(const Chain& chain, Visit visit) {
    for (const Chain::EffectList* list : {&chain.videoEffects.get(), &chain.preFeedback.get(), &chain.postFeedback.get()})
        for (const auto& slot : *list)
            if (slot) visit(*slot);
}

VideoEffectIndexEntries::Renderer indexRendererOf(const VideoEffect& slot) {
    auto* source = dynamic_cast<const RendererIndexSource*>(slot.renderer.get().payloadObject().get());
    return source ? source->indexRenderer() : VideoEffectIndexEntries::Renderer{};
}

bool isThreeDKind(ISFRenderWrapper::Kind kind) {
    return kind == ISFRenderWrapper::Kind::sdf || kind == ISFRenderWrapper::Kind::scn3d;
}

// A slot's SDF or 3-D scene renderer as a provider, when its model offers switches.
Provider slotProvider(const VideoEffect& slot) {
    const ISFRenderWrapper& renderer = slot.renderer.get();
    if (!isThreeDKind(renderer.kind())) return nullptr;
    std::shared_ptr<RendererPayload> payload = renderer.payloadObject();
    auto* provider = dynamic_cast<const SnapshotDiscreteProviding*>(payload.get());
    return provider ? Provider(payload, provider) : nullptr;
}

// The 3-D object itself: its visibility switch and no choices.
class ObjectVisibility final : public SnapshotDiscreteProviding {
public:
    explicit ObjectVisibility(std::vector<SnapshotToggle> toggles) : toggles_(std::move(toggles)) {}
    std::vector<SnapshotToggle> snapshotToggles() const override { return toggles_; }

private:
    std::vector<SnapshotToggle> toggles_;
};

void appendTracking(std::vector<ChainSnapshotSources::TrackingSettings>& list,
                    const Metal3DIndexEntries::Renderer& renderer) {
    for (const auto& node : renderer.renderItems)
        if (const auto* particles = std::get_if<PointCloudIndexEntries::Particles>(&node.renderItem))
            list.push_back(particles->pointTracking);
}

std::string suffixAfterFirstDot(const std::string& key, std::string* prefix) {
    size_t dot = key.find('.');
    if (dot == std::string::npos) return {};
    if (prefix) *prefix = key.substr(0, dot);
    return key.substr(dot + 1);
}

}  // namespace

ChainSnapshotSources::Objects ChainSnapshotSources::objectsOf(const Chain& chain) {
    Objects objects;
    objects.index = ChainIndexEntries::objectsOf(chain);
    objects.index.scene3DObjects.clear();
    // The legacy environment is kept as its stored form, whose reader offers its switches.
    if (chain.track3DEnvironment)
        objects.providers.push_back(std::make_shared<LegacyEnvironmentSnapshots>(chain.track3DEnvironment));
    return objects;
}

std::vector<ParameterIndexEntry> ChainSnapshotSources::snapshotIndexEntries(const Chain& chain,
                                                                            const Objects& objects) {
    std::vector<ParameterIndexEntry> list;
    const ChainIndexEntries::Objects& index = objects.index;
    if (index.track3DEnvironment)
        appendEntries(list, Legacy3DEnvironmentIndexEntries::environmentEntries(*index.track3DEnvironment,
                                                                                "3D Environment"));
    if (index.scene3DCamera) appendEntries(list, Scene3DCameraIndexEntries::entries(*index.scene3DCamera, "3D Camera"));
    if (index.pointFields) appendEntries(list, index.pointFields->parameterIndexEntries("3D"));
    if (index.pendingPointOperators)
        appendEntries(list, index.pendingPointOperators->parameterIndexEntries("Pending point behaviour"));
    forEachSlot(chain, [&list](const VideoEffect& slot) {
        ISFRenderWrapper::Kind kind = slot.renderer.get().kind();
        if (!isThreeDKind(kind)) return;
        VideoEffectIndexEntries::Renderer renderer = indexRendererOf(slot);
        if (const auto* sdf = std::get_if<SDFIndexEntries::Renderer>(&renderer); sdf && kind == ISFRenderWrapper::Kind::sdf)
            appendEntries(list, SDFIndexEntries::rendererEntries(*sdf, slot.name()));
        else if (const auto* scene = std::get_if<Metal3DIndexEntries::Renderer>(&renderer);
                 scene && kind == ISFRenderWrapper::Kind::scn3d)
            appendEntries(list, Metal3DIndexEntries::rendererEntries(*scene, slot.name()));
    });
    for (const Scene3DObject& object : objects.scene3DObjects) {
        const ChainIndexEntries::Scene3DObject& model = object.index;
        if (model.opacity)
            list.push_back(ParameterIndexEntry::initFloat(model.opacity, model.name + std::string(arrow) + "Opacity"));
        if (model.sdfRenderer) appendEntries(list, SDFIndexEntries::rendererEntries(*model.sdfRenderer, model.name));
        if (model.pointCloudRenderer)
            appendEntries(list, Metal3DIndexEntries::rendererEntries(*model.pointCloudRenderer, model.name));
        if (model.supportsPointOperators && model.renderOutputs)
            appendEntries(list, model.renderOutputs->parameterIndexEntries(model.name));
        if (model.pointOperators) appendEntries(list, model.pointOperators->parameterIndexEntries(model.name));
    }
    return list;
}

std::vector<Provider> ChainSnapshotSources::snapshotDiscreteProviders(const Chain& chain, const Objects& objects) {
    std::vector<Provider> providers;
    for (const Provider& provider : objects.providers)
        if (provider) providers.push_back(provider);
    forEachSlot(chain, [&providers](const VideoEffect& slot) {
        if (Provider provider = slotProvider(slot)) providers.push_back(std::move(provider));
    });
    for (const Scene3DObject& object : objects.scene3DObjects)
        for (Provider& provider : objectProviders(object)) providers.push_back(std::move(provider));
    return providers;
}

std::vector<SnapshotToggle> ChainSnapshotSources::snapshotToggles(const Chain& chain, const Objects& objects) {
    std::vector<SnapshotToggle> toggles;
    for (const Provider& provider : snapshotDiscreteProviders(chain, objects))
        for (SnapshotToggle& toggle : provider->snapshotToggles()) toggles.push_back(std::move(toggle));
    return toggles;
}

std::vector<SnapshotChoice> ChainSnapshotSources::snapshotChoices(const Chain& chain, const Objects& objects) {
    std::vector<SnapshotChoice> choices;
    for (const Provider& provider : snapshotDiscreteProviders(chain, objects))
        for (SnapshotChoice& choice : provider->snapshotChoices()) choices.push_back(std::move(choice));
    return choices;
}

std::vector<ChainSnapshotSources::TrackingSettings> ChainSnapshotSources::pointTrackingSettings(
    const Chain& chain, const Objects& objects) {
    std::vector<TrackingSettings> list;
    for (const Scene3DObject& object : objects.scene3DObjects)
        if (object.index.pointCloudRenderer) appendTracking(list, *object.index.pointCloudRenderer);
    forEachSlot(chain, [&list](const VideoEffect& slot) {
        if (slot.renderer.get().kind() != ISFRenderWrapper::Kind::scn3d) return;
        VideoEffectIndexEntries::Renderer renderer = indexRendererOf(slot);
        if (const auto* scene = std::get_if<Metal3DIndexEntries::Renderer>(&renderer)) appendTracking(list, *scene);
    });
    return list;
}

std::function<bool(const std::string&)> ChainSnapshotSources::snapshotChoiceAppliesAtStart(
    const Chain&, const Objects& objects, const std::set<std::string>& keysOn) {
    static constexpr std::array<std::string_view, 4> switchSuffixes{"enabled", "visible", "colorizer", "pointTracking"};
    std::set<std::string> prefixes;
    for (const std::string& key : keysOn) {
        std::string prefix;
        std::string suffix = suffixAfterFirstDot(key, &prefix);
        if (std::find(switchSuffixes.begin(), switchSuffixes.end(), suffix) != switchSuffixes.end())
            prefixes.insert(std::move(prefix));
    }
    std::set<std::string> choiceKeys;
    for (const Scene3DObject& object : objects.scene3DObjects) {
        if (!keysOn.contains(visibilityKey(object))) continue;
        for (const Provider& provider : objectProviders(object))
            for (const SnapshotChoice& choice : provider->snapshotChoices()) choiceKeys.insert(choice.key);
    }
    return [prefixes = std::move(prefixes), choiceKeys = std::move(choiceKeys)](const std::string& key) {
        if (choiceKeys.contains(key)) return true;
        size_t dot = key.find('.');
        return dot != std::string::npos && prefixes.contains(key.substr(0, dot));
    };
}

std::vector<SnapshotToggle> ChainSnapshotSources::unsavedSnapshotToggles(const Chain&, const Objects& objects,
                                                                         const std::set<std::string>& storedKeys) {
    std::vector<SnapshotToggle> toggles;
    for (const Scene3DObject& object : objects.scene3DObjects) {
        if (!storedKeys.contains(visibilityKey(object))) continue;
        for (const PointOperator& pointOperator : snapshotPointOperators(object)) {
            std::string key = snapshotEnabledKey(pointOperator);
            if (pointOperator.enabled && !storedKeys.contains(key))
                toggles.push_back(SnapshotAccessors::boolValueToggle(std::move(key), pointOperator.enabled));
        }
    }
    return toggles;
}

std::vector<SnapshotFadeSwitch> ChainSnapshotSources::snapshotFadeSwitches(const Chain& chain, const Objects& objects) {
    std::vector<SnapshotFadeSwitch> switches;
    for (const Scene3DObject& object : objects.scene3DObjects) {
        if (object.index.opacity) switches.push_back({visibilityKey(object), object.index.opacity});
        for (const PointOperator& pointOperator : snapshotPointOperators(object))
            if (pointOperator.fadeAmount)
                switches.push_back({snapshotEnabledKey(pointOperator), pointOperator.fadeAmount});
    }
    for (const TrackingSettings& settings : pointTrackingSettings(chain, objects))
        if (settings.threshold && settings.opacity) switches.push_back({overlayKey(settings), settings.opacity});
    return switches;
}

std::vector<SnapshotHeldSection> ChainSnapshotSources::snapshotHeldSections(const Chain& chain,
                                                                           const Objects& objects) {
    std::vector<SnapshotHeldSection> sections;
    for (const TrackingSettings& settings : pointTrackingSettings(chain, objects)) {
        if (!settings.threshold) continue;
        SnapshotHeldSection section{overlayKey(settings), {}};
        for (const auto& parameter :
             {settings.threshold, settings.motion, settings.count, settings.merge, settings.scale})
            if (parameter) section.parameters.push_back(parameter);
        sections.push_back(std::move(section));
    }
    return sections;
}

std::vector<Provider> ChainSnapshotSources::objectProviders(const Scene3DObject& object) {
    std::vector<Provider> providers{std::make_shared<ObjectVisibility>(objectToggles(object))};
    for (const Provider& provider : object.providers)
        if (provider) providers.push_back(provider);
    return providers;
}

std::vector<SnapshotToggle> ChainSnapshotSources::objectToggles(const Scene3DObject& object) {
    if (!object.index.opacity) return {};
    return {SnapshotToggle{visibilityKey(object),
                           [read = object.readIsEnabled] { return read ? read() : false; },
                           [write = object.writeIsEnabled](bool on) {
                               if (write) write(on);
                           }}};
}

std::vector<ChainSnapshotSources::PointOperator> ChainSnapshotSources::snapshotPointOperators(
    const Scene3DObject& object) {
    std::vector<PointOperator> list;
    for (const PointOperator& pointOperator : object.pointOperators) {
        if (pointOperator.isUnknown) continue;
        list.push_back(pointOperator);
        for (const PointOperator& child : pointOperator.groupChildren)
            if (!child.isUnknown) list.push_back(child);
    }
    return list;
}

std::string ChainSnapshotSources::visibilityKey(const Scene3DObject& object) {
    return object.index.opacity ? SnapshotAccessors::prefixedKey(object.index.opacity->id(), "visible") : std::string();
}

std::string ChainSnapshotSources::snapshotEnabledKey(const PointOperator& pointOperator) {
    return SnapshotAccessors::prefixedKey(pointOperator.id, "enabled");
}

std::string ChainSnapshotSources::overlayKey(const TrackingSettings& settings) {
    return settings.threshold ? SnapshotAccessors::prefixedKey(settings.threshold->id(), "pointTracking")
                              : std::string();
}

}  // namespace quillora
