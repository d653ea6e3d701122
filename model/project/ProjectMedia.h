#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/values/playlists/MediaURL.h"
#include "platform/files/FileResult.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class Chain;
class ExternalVideoSourceWrapper;
class GifSelectValue;
class GifSourceWrapper;
class ImageSelectValue;
class ImageSourceWrapper;
class PLYDataSource;
class PointCloudSourceSelectValue;
class Project;
class RendererPayload;
class Track;
class VideoEffect;
class VideoSelectValue;

// What a media file referenced by an effect slot holds.
enum class MediaKind : uint8_t { video, image, gif, pointCloud };

// One media file an effect slot points at, with the action that points its owner (a playlist
// item) at another file. The action runs on the main thread and does nothing once the owner
// is gone.
struct ProjectMediaReference {
    UUID id;
    MediaURL url;
    MediaKind kind = MediaKind::video;
    std::string trackName;
    std::weak_ptr<Track> track;
    std::weak_ptr<VideoEffect> effect;
    std::function<void(const MediaURL&)> relink;
};

// Implemented by the renderer payloads that play files from a playlist, so that the project
// can list and relink their files without knowing the engines. Each accessor answers for the
// kinds it stands for (a GIF renderer its GIF playlist, a video renderer or a capturer's player
// its video playlist, a particle effect its point clouds); the others give none.
class MediaPlaylistPayload {
public:
    virtual ~MediaPlaylistPayload() = default;
    virtual std::shared_ptr<GifSelectValue> gifPlaylist() const { return nullptr; }
    virtual std::shared_ptr<VideoSelectValue> videoPlaylist() const { return nullptr; }
    virtual std::shared_ptr<ImageSelectValue> imagePlaylist() const { return nullptr; }
    virtual std::shared_ptr<PointCloudSourceSelectValue> pointCloudPlaylist() const { return nullptr; }
    // An image renderer: the file it shows, and whether it shows it as a playlist swap (the
    // playlist loads the file itself then).
    virtual std::optional<MediaURL> shownImageURL() const { return std::nullopt; }
    virtual bool isPlaylistSwap() const { return false; }
    // Points the image renderer at the file; with reload it loads the file again (asynchronously).
    virtual void setShownImageURL(const MediaURL& /*url*/, bool /*reload*/) {}
};

// The counts and messages of a media collection, in the order they are reported.
struct CollectMediaResult {
    int64_t copiedCount = 0;
    int64_t alreadyInPlaceCount = 0;
    std::vector<std::string> notFound;
    std::vector<std::string> failures;
};

// The media references of a project and the file work on them: relinking into the project's
// own media folder, rescuing files from temporary folders and collecting everything into the
// project folder. Listing and relinking run on the main thread.
class ProjectMedia {
public:
    // The folder of a kind inside a media folder: "Videos", "Images", "GIFs", "PointClouds".
    static std::string_view folderName(MediaKind kind);

    // The slots of the chains in order: each chain's main list, then pre- and post-feedback.
    static std::vector<std::shared_ptr<VideoEffect>> effectSlots(const std::vector<std::shared_ptr<Chain>>& chains);
    // The slots with every nested chain's slots right after the slot holding it, depth first. A
    // chain already on the path (one that holds itself) is not entered again.
    static std::vector<std::shared_ptr<VideoEffect>> expandNestedChainSlots(
        const std::vector<std::shared_ptr<VideoEffect>>& slots);
    static std::vector<ProjectMediaReference> effectMediaReferences(const std::shared_ptr<VideoEffect>& slot,
                                                                    const std::shared_ptr<Track>& track,
                                                                    const std::string& trackName);
    // The file references of the tracks (a project's tracks, then its master track), leaving out
    // files inside the application's own folder.
    static std::vector<ProjectMediaReference> mediaReferences(const std::vector<std::shared_ptr<Track>>& tracks,
                                                              const std::filesystem::path& applicationFolder);
    // Where the application's shipped files lie (share/quillora beside the executable's folder).
    static std::filesystem::path applicationFolder();

    // The owners' relink actions.
    static void relinkImageSource(const std::weak_ptr<ImageSourceWrapper>& item,
                                  const std::weak_ptr<RendererPayload>& renderer, const MediaURL& newURL);
    static void relinkGifSource(const std::weak_ptr<GifSourceWrapper>& item, const MediaURL& oldURL,
                                const MediaURL& newURL);
    static void relinkVideoSource(const std::weak_ptr<ExternalVideoSourceWrapper>& item, const MediaURL& newURL);
    static void relinkPointCloudSource(const std::weak_ptr<PLYDataSource>& item, const MediaURL& newURL);

    // References that still aim into the media folder of another copy of a project are pointed
    // at the same file in this project's media folder, when it is there.
    static void relinkIntoProjectMedia(const std::vector<ProjectMediaReference>& references,
                                       const std::filesystem::path& projectFolder);

    // Where rescue looks: the fixed temporary locations and the process's temporary folder.
    static std::vector<std::filesystem::path> temporaryLocations();
    // Copies the user's own regular files that lie in a temporary location into the target
    // folder (by kind) and relinks their references; the number of files copied.
    static int64_t rescueTemporaryMedia(const std::vector<ProjectMediaReference>& references,
                                        const std::filesystem::path& targetFolder,
                                        const std::vector<std::filesystem::path>& temporaryLocations);

    // Copies every referenced file outside the project's media folder into it (by kind) and
    // relinks the references to the copies.
    static CollectMediaResult collectMedia(const std::vector<ProjectMediaReference>& references,
                                           const std::filesystem::path& projectFolder);
    // The file work of a collection alone, on any thread: each relink is handed to the sink as
    // the position of the reference and the new file, for the main thread to run.
    using RelinkSink = std::function<void(size_t reference, const MediaURL& url)>;
    static CollectMediaResult collectMediaFiles(const std::vector<ProjectMediaReference>& references,
                                                const std::filesystem::path& projectFolder, const RelinkSink& sink);

    // The same on a project, main thread: its tracks' references, relinked or rescued in place.
    // Without a project folder the rescue copies into the application's imported-media folder.
    static std::vector<ProjectMediaReference> mediaReferences(const Project& project);
    static void relinkIntoProjectMedia(const Project& project, const std::filesystem::path& projectFolder);
    static int64_t rescueTemporaryMedia(const Project& project,
                                        const std::optional<std::filesystem::path>& projectFolder);
    // Collects the given references (all of the project's when none) with the file work on a
    // queue of its own, so large copies never hold up the interface; the relinks and then the
    // completion run on the main queue.
    static void collectMedia(const Project& project, std::optional<std::vector<ProjectMediaReference>> references,
                             std::filesystem::path projectFolder, std::function<void(CollectMediaResult)> completion);

    // Whether the candidate holds the same bytes as the source: both regular files of one size
    // whose SHA-256 digests agree. Any failure gives false.
    static bool isSameMediaFile(const std::filesystem::path& source, const std::filesystem::path& candidate);
    // A name in the folder that nothing uses yet: the name, else "stem 2.ext", "stem 3.ext"...
    static std::optional<std::filesystem::path> uniqueFileURL(const std::filesystem::path& folder,
                                                              const std::string& name);
    // Copies the file into the folder under a free name (the name, else a numbered one) without
    // ever replacing an existing file: the bytes go to a temporary file that is then linked in.
    static FileResult<std::filesystem::path> copyIntoFolder(const std::filesystem::path& source,
                                                            const std::filesystem::path& folder,
                                                            const std::string& name);
};

}  // namespace quillora
