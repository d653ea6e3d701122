#pragma once

// Shared pieces of the playlist tests: a project and track to drive frames with, trigger
// helpers, a chooser that answers like a user, and the fixtures folder.

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/parameters/ParameterSourceData.h"
#include "model/project/Project.h"
#include "model/track/Track.h"
#include "model/values/BoolValue.h"
#include "model/values/playlists/GifSelectValueDelegate.h"
#include "model/values/playlists/MediaURL.h"
#include "model/global/Gif.h"
#include "model/modulation/GlobalTime.h"
#include "platform/coding/JSONCoding.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/FileChooser.h"
#include "tests/model/support/RenderFrameDriver.h"

namespace quillora::testing {

inline nlohmann::json playlistFixture(const std::string& name) {
    std::ifstream file(std::string(QUILLORA_FIXTURES_DIR) + "/playlists/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return parseJSON(text.str());
}

// Frames of one track in one project, each on a render thread of its own.
class PlaylistFrames {
public:
    template <class Value>
    void frame(Value& value, bool withTrack = true) {
        ++project->renderFrame;
        runFrame([&] { value.updateForFrame(withTrack ? track.get() : nullptr, project.get()); });
    }

    std::shared_ptr<Project> project = Project::create();
    std::shared_ptr<Track> track = Track::create();
};

// Sets an unmapped trigger by hand and lets the render side see it.
inline void press(BoolValue& trigger, bool on) {
    trigger.setIsOn(on);
    settle();
}

// Maps a trigger to the project clock: on while the clock is at or above 0.5.
inline void mapToClock(BoolValue& trigger) {
    trigger.setMap(ParameterSourceData(ParameterSource::time, 0));
    settle();
}

// Answers every open panel with the given files and keeps the requests.
class ScriptedFileChooser : public FileChooser {
public:
    std::vector<std::filesystem::path> runModal(const Request& request) override {
        requests.push_back(request);
        return answer;
    }
    std::vector<std::filesystem::path> answer;
    std::vector<Request> requests;
};

// Installs a scripted chooser for the life of the object.
class InstalledFileChooser {
public:
    InstalledFileChooser() : chooser(std::make_shared<ScriptedFileChooser>()) { FileChooser::setShared(chooser); }
    ~InstalledFileChooser() { FileChooser::setShared(nullptr); }
    std::shared_ptr<ScriptedFileChooser> chooser;
};

// Records what a GIF playlist asks its renderer to show ("local:<file name>", "giphy:<id>",
// "clear").
class RecordingGifRenderer : public GifSelectValueDelegate {
public:
    void loadGIF(const MediaURL& url) override { calls.push_back("local:" + url.lastPathComponent()); }
    void loadGiphyGIF(const Gif& gif) override { calls.push_back("giphy:" + gif.id); }
    void clearGIF() override { calls.push_back("clear"); }
    std::vector<std::string> calls;
};

}  // namespace quillora::testing
