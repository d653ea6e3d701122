#pragma once

// Small stored types shared by the coding tests.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/coding/Codable.h"
#include "platform/uuid/UUID.h"

namespace quillora::testing {

struct Effect {
    std::string name;
    std::vector<float> amounts;

    static Effect decode(const Decoder& decoder) {
        auto container = decoder.container();
        return {container.decode<std::string>("name"), container.decode<std::vector<float>>("amounts")};
    }
    void encode(Encoder& encoder) const {
        auto container = encoder.container();
        container.encode("name", name);
        container.encode("amounts", amounts);
    }
    friend bool operator==(const Effect&, const Effect&) = default;
};

struct Track {
    UUID id;
    std::string name;
    double opacity = 1;
    int32_t layer = 0;
    bool muted = false;
    std::optional<std::string> note;
    std::vector<Effect> effects;
    std::map<std::string, int64_t> counters;

    static Track decode(const Decoder& decoder) {
        auto container = decoder.container();
        Track track;
        track.id = container.decode<UUID>("id");
        track.name = container.decode<std::string>("name");
        track.opacity = container.decode<double>("opacity");
        track.layer = container.decode<int32_t>("layer");
        track.muted = container.decode<bool>("muted");
        track.note = container.decodeIfPresent<std::string>("note");
        track.effects = container.decode<std::vector<Effect>>("effects");
        track.counters = container.decode<std::map<std::string, int64_t>>("counters");
        return track;
    }
    void encode(Encoder& encoder) const {
        auto container = encoder.container();
        container.encode("id", id);
        container.encode("name", name);
        container.encode("opacity", opacity);
        container.encode("layer", layer);
        container.encode("muted", muted);
        container.encodeIfPresent("note", note);
        container.encode("effects", effects);
        container.encode("counters", counters);
    }
    friend bool operator==(const Track&, const Track&) = default;
};

struct Project {
    std::string title;
    std::vector<Track> tracks;

    static Project decode(const Decoder& decoder) {
        auto container = decoder.container();
        return {container.decode<std::string>("title"), container.decode<std::vector<Track>>("tracks")};
    }
    void encode(Encoder& encoder) const {
        auto container = encoder.container();
        container.encode("title", title);
        container.encode("tracks", tracks);
    }
    friend bool operator==(const Project&, const Project&) = default;
};

inline Project sampleProject() {
    Project project{"Show", {}};
    for (int i = 0; i < 3; ++i) {
        Track track;
        track.id = UUID::initNameBased(UUID(), "track" + std::to_string(i));
        track.name = "Track " + std::to_string(i);
        track.opacity = 0.25 * i;
        track.layer = -i;
        track.muted = i == 1;
        if (i == 2) track.note = "last";
        track.effects = {{"blur", {0.1f, 0.5f}}, {"kaleido", {}}};
        track.counters = {{"plays", 10 * i}, {"skips", i}};
        project.tracks.push_back(track);
    }
    return project;
}

}  // namespace quillora::testing
