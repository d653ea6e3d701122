#include <charconv>
#include <string>
#include <utility>

#include "model/chain/Chain.h"
#include "model/modulation/ManualModSources.h"
#include "model/project/Project.h"
#include "model/projection/ProjectionSurface.h"
#include "model/track/Track.h"
#include "model/values/FloatValue.h"
#include "platform/coding/Codable.h"
#include "platform/coding/CollectionCoding.h"
#include "platform/coding/StoredLimits.h"
#include "platform/coding/StoredLists.h"
#include "platform/log/Log.h"

namespace quillora {
namespace {

// Parts of the document whose models are not held here; kept as read (see retainedParts).
constexpr const char* retainedKeys[] = {
    "save_info",        "media_player",  "midi_manager",       "keyboard_manager", "timeline",
    "project_f_p_s",    "project_immersive", "snapshot_history", "scene_manager",
    "synth",            "sound_design",  "audio_settings",     "world",
};

template <class T>
std::vector<std::shared_ptr<T>> withoutNulls(const std::vector<std::shared_ptr<T>>& list) {
    std::vector<std::shared_ptr<T>> present;
    present.reserve(list.size());
    for (const auto& element : list)
        if (element) present.push_back(element);
    return present;
}

}  // namespace

std::shared_ptr<Project> Project::decode(const Decoder& decoder) {
    // Not an object: the decoder's own error, unchanged.
    KeyedDecodingContainer container = decoder.container();
    // A newer document would lose what this build does not know on the next save: refused
    // before anything is read.
    if (auto version = container.decodeLeniently<int64_t>("format_version"); version && *version > currentFormatVersion)
        throw DecodingError::dataCorruptedForKey(
            "format_version", container,
            "The project was written in format " + std::to_string(*version) + ", newer than this version reads (" +
                std::to_string(currentFormatVersion) + ")");
    auto project = createUnshared();
    project->isDecodingProject = true;
    try {
        project->decodeContent(container);
    } catch (const DecodingError&) {
        project->isDecodingProject = false;
        throw DecodingError::typeMismatch("Project", decoder, "Wrong type for Project");
    }
    project->renderSideShared_ = true;
    return project;
}

void Project::decodeContent(const KeyedDecodingContainer& container) {
    // An unreadable track is left out with a log line; a value that is no list fails the read.
    setTracks(decodeEachIfPresent<std::shared_ptr<Track>>(container, "tracks", limits::maximumProjectTracks)
                  .value_or(std::vector<std::shared_ptr<Track>>{}));
    std::shared_ptr<Track> master;
    if (auto stored = container.decodeIfPresent<std::shared_ptr<Track>>("master_track")) master = *stored;
    setMasterTrack(master ? master : makeMasterTrack());

    for (const char* key : retainedKeys)
        if (auto part = container.decodeLeniently<OpaqueStoredForm>(key)) retainedParts.insert_or_assign(key, *part);
    // A surface that does not read gives an empty one; tracks that still carry an enabled corner
    // pin and no quad get one.
    projectionSurface = container.decodeLeniently<std::shared_ptr<ProjectionSurface>>("projection_surface")
                            .value_or(nullptr);
    if (!projectionSurface) projectionSurface = std::make_shared<ProjectionSurface>();
    projectionSurface->migrateTrackMappings(tracks.get());
    // A vision record that does not read leaves the project without one (the tracker then resets).
    try {
        visionState = container.decodeIfPresent<VisionState>("vision_state");
    } catch (const DecodingError& error) {
        logf("[PROJECT] vision_state unreadable, left out: %s", error.what());
    }

    setModSources(decodeModSources(container));
    projectRenderSize = container.decodeIfPresent<RenderSize>("project_render_size");
    hdrEnabled = container.decodeIfPresent<bool>("hdr_enabled").value_or(false);

    oscAddressScales = decodeEachEntryLeniently<OSCAddressScale>(container, "osc_address_scales",
                                                                 limits::maximumProjectInputScales);
    if (auto scales = decodeEachEntryLeniently<ArtNetChannelScale>(container, "artnet_channel_scales",
                                                                   limits::maximumProjectInputScales)) {
        std::map<int64_t, ArtNetChannelScale> byChannel;
        for (auto& [text, scale] : *scales) {
            int64_t channel = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), channel);
            if (error != std::errc() || end != text.data() + text.size()) {
                logf("[STORED] dropped an Art-Net scale of an unreadable channel \"%s\"", text.c_str());
                continue;
            }
            byChannel.insert_or_assign(channel, scale);
        }
        artnetChannelScales = std::move(byChannel);
    }

    if (auto value = container.decodeLeniently<std::shared_ptr<FloatValue>>("master_output_value"); value && *value)
        masterOutputValue = *value;
    if (auto value = container.decodeLeniently<std::shared_ptr<FloatValue>>("global_time_value"); value && *value)
        globalTimeValue = *value;
    bpm = container.decodeLeniently<double>("bpm").value_or(120.0);

    embeddedChains = decodeEachIfPresent<std::shared_ptr<Chain>>(container, "embedded_chains",
                                                                  limits::maximumProjectEmbeddedChains)
                         .value_or(std::vector<std::shared_ptr<Chain>>{});
    formatVersion = container.decodeLeniently<int64_t>("format_version").value_or(1);
    // The render copies were written directly by the sinks: the project is not shared yet.
    isDecodingProject = false;
}

void Project::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    auto retained = [&](const char* key) {
        if (auto part = retainedParts.find(key); part != retainedParts.end()) container.encode(key, part->second);
    };
    retained("save_info");
    encodeModSources(container);
    container.encode("tracks", withoutNulls(tracks.get()));
    if (masterTrack.get()) container.encode("master_track", masterTrack.get());
    for (const char* key : {"media_player", "midi_manager", "keyboard_manager", "timeline", "project_f_p_s"})
        retained(key);
    container.encodeIfPresent("project_render_size", projectRenderSize);
    retained("project_immersive");
    container.encode("hdr_enabled", hdrEnabled.get());
    container.encodeIfPresent("osc_address_scales", oscAddressScales);
    if (artnetChannelScales) {
        std::map<std::string, ArtNetChannelScale> byText;
        for (const auto& [channel, scale] : *artnetChannelScales) byText.insert_or_assign(std::to_string(channel), scale);
        container.encode("artnet_channel_scales", byText);
    }
    for (const char* key : {"snapshot_history", "scene_manager"}) retained(key);
    container.encode("projection_surface", *projectionSurface);
    container.encode("master_output_value", masterOutputValue);
    container.encode("global_time_value", globalTimeValue);
    container.encode("bpm", bpm);
    for (const char* key : {"synth", "sound_design", "audio_settings"}) retained(key);
    container.encode("embedded_chains", withoutNulls(embeddedChains.get()));
    container.encodeIfPresent("vision_state", visionState);
    // Always the format this build writes, whatever the document was read from.
    container.encode("format_version", currentFormatVersion);
    retained("world");
}

}  // namespace quillora
