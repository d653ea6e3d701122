#include "model/project/ProjectMedia.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <map>
#include <system_error>

#include "model/chain/Chain.h"
#include "model/chain/VisitedChains.h"
#include "model/files/QuilloraFileManager.h"
#include "model/project/Project.h"
#include "model/track/ISFRenderWrapper.h"
#include "model/track/RendererPayload.h"
#include "model/track/Track.h"
#include "model/track/VideoEffect.h"
#include "model/values/playlists/ExternalVideoSourceWrapper.h"
#include "model/values/playlists/FileBookmark.h"
#include "model/values/playlists/GifSelectValue.h"
#include "model/values/playlists/GifSourceWrapper.h"
#include "model/values/playlists/ImageSelectValue.h"
#include "model/values/playlists/ImageSourceWrapper.h"
#include "model/values/playlists/PLYDataSource.h"
#include "model/values/playlists/PointCloudSourceSelectValue.h"
#include "model/values/playlists/VideoSelectValue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/files/SafePath.h"
#include "platform/log/Log.h"

namespace quillora {

namespace fs = std::filesystem;

namespace {

// Numbered names tried for a copy before giving up ("clip 2.mov", "clip 3.mov", ...).
constexpr uint64_t maximumFreeNameAttempts = 10'000;

// Closes a descriptor when the scope ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

std::string standardized(const fs::path& path) { return path.lexically_normal().string(); }

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string withTrailingSlash(std::string text) {
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// The path with every symbolic link and "." or ".." resolved; none when it cannot be resolved
// (a missing file, a loop of links).
std::optional<fs::path> canonicalPath(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    if (error) return std::nullopt;
    return resolved;
}

bool isRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::optional<std::array<unsigned char, 32>> sha256OfFile(const fs::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
    std::array<char, 64 * 1024> buffer;
    while (true) {
        ssize_t count = ::read(fd.get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (count == 0) break;
        if (EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(count)) != 1) return std::nullopt;
    }
    std::array<unsigned char, 32> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) return std::nullopt;
    return digest;
}

// Writes all bytes, riding over short writes and interruptions.
bool writeAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t written = ::write(fd, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

// "clip.mov" → "clip 2.mov"; a name without extension (or a dot file) gets the number at the end.
std::string numberedName(const std::string& name, uint64_t number) {
    std::string extension = fs::path(name).extension().string();
    std::string stem = name.substr(0, name.size() - extension.size());
    if (stem.empty()) {
        stem = name;
        extension.clear();
    }
    return stem + " " + std::to_string(number) + extension;
}

template <class Item>
std::weak_ptr<Item> weakOf(const std::shared_ptr<Item>& item) {
    return item;
}

// The slots of one list, nested chains expanded, skipping chains already on the path.
void expandInto(const std::vector<std::shared_ptr<VideoEffect>>& slots, const VisitedChains& path,
                std::vector<std::shared_ptr<VideoEffect>>& result);

void expandChainInto(const std::shared_ptr<Chain>& chain, const VisitedChains& path,
                     std::vector<std::shared_ptr<VideoEffect>>& result) {
    if (!chain || path.contains(chain->id)) return;
    VisitedChains inner(path, chain->id);
    expandInto(chain->videoEffects.get(), inner, result);
    expandInto(chain->preFeedback.get(), inner, result);
    expandInto(chain->postFeedback.get(), inner, result);
}

void expandInto(const std::vector<std::shared_ptr<VideoEffect>>& slots, const VisitedChains& path,
                std::vector<std::shared_ptr<VideoEffect>>& result) {
    for (const auto& slot : slots) {
        if (!slot) continue;
        result.push_back(slot);
        const ISFRenderWrapper& renderer = slot->renderer.get();
        if (renderer.kind() == ISFRenderWrapper::Kind::chain) expandChainInto(renderer.nestedChain(), path, result);
    }
}

}  // namespace

std::string_view ProjectMedia::folderName(MediaKind kind) {
    switch (kind) {
        case MediaKind::video:
            return "Videos";
        case MediaKind::image:
            return "Images";
        case MediaKind::gif:
            return "GIFs";
        case MediaKind::pointCloud:
            return "PointClouds";
    }
    return "Videos";
}

std::vector<std::shared_ptr<VideoEffect>> ProjectMedia::effectSlots(const std::vector<std::shared_ptr<Chain>>& chains) {
    std::vector<std::shared_ptr<VideoEffect>> slots;
    for (const auto& chain : chains) {
        if (!chain) continue;
        for (const auto* list : {&chain->videoEffects.get(), &chain->preFeedback.get(), &chain->postFeedback.get()})
            for (const auto& slot : *list)
                if (slot) slots.push_back(slot);
    }
    return slots;
}

std::vector<std::shared_ptr<VideoEffect>> ProjectMedia::expandNestedChainSlots(
    const std::vector<std::shared_ptr<VideoEffect>>& slots) {
    std::vector<std::shared_ptr<VideoEffect>> result;
    VisitedChains path;
    expandInto(slots, path, result);
    return result;
}

std::vector<ProjectMediaReference> ProjectMedia::effectMediaReferences(const std::shared_ptr<VideoEffect>& slot,
                                                                       const std::shared_ptr<Track>& track,
                                                                       const std::string& trackName) {
    std::vector<ProjectMediaReference> references;
    if (!slot) return references;
    const ISFRenderWrapper& renderer = slot->renderer.get();
    std::shared_ptr<RendererPayload> payload = renderer.payloadObject();
    auto* media = dynamic_cast<MediaPlaylistPayload*>(payload.get());
    if (!media) return references;

    auto add = [&](const UUID& id, const MediaURL& url, MediaKind kind, std::function<void(const MediaURL&)> relink) {
        references.push_back({id, url, kind, trackName, track, slot, std::move(relink)});
    };

    switch (renderer.kind()) {
        case ISFRenderWrapper::Kind::gif:
            if (auto playlist = media->gifPlaylist()) {
                for (const auto& item : playlist->sources()) {
                    const MediaURL* url = item ? item->source().localURL() : nullptr;
                    if (!url) continue;
                    add(item->id(), *url, MediaKind::gif, [weak = weakOf(item), oldURL = *url](const MediaURL& newURL) {
                        relinkGifSource(weak, oldURL, newURL);
                    });
                }
            }
            break;
        case ISFRenderWrapper::Kind::externalVideo:
        case ISFRenderWrapper::Kind::capturer:
            if (auto playlist = media->videoPlaylist()) {
                for (const auto& item : playlist->sources()) {
                    const MediaURL* url = item ? item->source.localURL() : nullptr;
                    if (!url) continue;
                    add(item->id(), *url, MediaKind::video,
                        [weak = weakOf(item)](const MediaURL& newURL) { relinkVideoSource(weak, newURL); });
                }
            }
            break;
        case ISFRenderWrapper::Kind::image:
            if (auto playlist = media->imagePlaylist()) {
                std::weak_ptr<RendererPayload> weakRenderer = payload;
                for (const auto& item : playlist->sources()) {
                    if (!item) continue;
                    add(item->id(), item->url.get(), MediaKind::image,
                        [weak = weakOf(item), weakRenderer](const MediaURL& newURL) {
                            relinkImageSource(weak, weakRenderer, newURL);
                        });
                }
            }
            break;
        case ISFRenderWrapper::Kind::gpuEffect:
            if (auto playlist = media->pointCloudPlaylist()) {
                for (const auto& item : playlist->sources()) {
                    if (!item) continue;
                    add(item->id(), item->url.get(), MediaKind::pointCloud,
                        [weak = weakOf(item)](const MediaURL& newURL) { relinkPointCloudSource(weak, newURL); });
                }
            }
            break;
        default:
            break;
    }
    return references;
}

std::vector<ProjectMediaReference> ProjectMedia::mediaReferences(const std::vector<std::shared_ptr<Track>>& tracks,
                                                                 const fs::path& applicationFolder) {
    std::vector<ProjectMediaReference> references;
    for (size_t i = 0; i < tracks.size(); ++i) {
        const std::shared_ptr<Track>& track = tracks[i];
        if (!track) continue;
        std::string trackName = track->name.get();
        if (trackName.empty()) trackName = "Track " + std::to_string(i + 1);
        std::vector<std::shared_ptr<VideoEffect>> slots = effectSlots(track->modules());
        slots.insert(slots.end(), track->lockedEffects().begin(), track->lockedEffects().end());
        slots.insert(slots.end(), track->lockedPreEffects().begin(), track->lockedPreEffects().end());
        for (const auto& slot : expandNestedChainSlots(slots))
            for (auto& reference : effectMediaReferences(slot, track, trackName))
                references.push_back(std::move(reference));
    }
    std::string bundlePrefix =
        applicationFolder.empty() ? std::string() : withTrailingSlash(standardized(applicationFolder));
    std::erase_if(references, [&](const ProjectMediaReference& reference) {
        if (!reference.url.isFileURL()) return true;
        return !bundlePrefix.empty() && startsWith(standardized(reference.url.path()), bundlePrefix);
    });
    return references;
}

fs::path ProjectMedia::applicationFolder() {
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return executable.parent_path().parent_path() / "share" / "quillora";
}

void ProjectMedia::relinkImageSource(const std::weak_ptr<ImageSourceWrapper>& weakItem,
                                     const std::weak_ptr<RendererPayload>& weakRenderer, const MediaURL& newURL) {
    std::shared_ptr<ImageSourceWrapper> item = weakItem.lock();
    if (!item) return;
    MediaURL oldURL = item->url.get();
    if (item->name.get() == oldURL.lastPathComponentWithoutExtension())
        item->name = newURL.lastPathComponentWithoutExtension();
    item->url = newURL;
    std::shared_ptr<RendererPayload> renderer = weakRenderer.lock();
    auto* media = dynamic_cast<MediaPlaylistPayload*>(renderer.get());
    if (!media) return;
    std::optional<MediaURL> shown = media->shownImageURL();
    if (shown && *shown == oldURL) media->setShownImageURL(newURL, !media->isPlaylistSwap());
}

void ProjectMedia::relinkGifSource(const std::weak_ptr<GifSourceWrapper>& weakItem, const MediaURL& oldURL,
                                   const MediaURL& newURL) {
    std::shared_ptr<GifSourceWrapper> item = weakItem.lock();
    if (!item) return;
    if (item->name.get() == oldURL.lastPathComponentWithoutExtension())
        item->name = newURL.lastPathComponentWithoutExtension();
    item->setSource(GifSource::local(newURL));
    item->announceChange();
}

void ProjectMedia::relinkVideoSource(const std::weak_ptr<ExternalVideoSourceWrapper>& weakItem,
                                     const MediaURL& newURL) {
    std::shared_ptr<ExternalVideoSourceWrapper> item = weakItem.lock();
    if (!item) return;
    // The old file's access ends before the new one's starts.
    if (item->isAccessingSecurityScope && item->source.isLocal()) item->stopFileAccess();
    item->source = ExternalVideoSource::local(newURL);
    item->bookmarkData = FileBookmark::make(newURL.path());
    item->isAccessingSecurityScope = FileBookmark::startAccessing(newURL.path());
    std::optional<MediaURL> none;
    item->urlImage.set(std::move(none));
    item->announceChange();
}

void ProjectMedia::relinkPointCloudSource(const std::weak_ptr<PLYDataSource>& weakItem, const MediaURL& newURL) {
    std::shared_ptr<PLYDataSource> item = weakItem.lock();
    if (!item) return;
    item->url = newURL;
    item->bookmarkData = FileBookmark::make(newURL.path());
    FileBookmark::startAccessing(newURL.path());
    item->objectWillChange.emit();
}

void ProjectMedia::relinkIntoProjectMedia(const std::vector<ProjectMediaReference>& references,
                                          const fs::path& projectFolder) {
    static constexpr std::string_view marker = ".zor/media/";
    fs::path mediaFolder = projectFolder / "media";
    for (const ProjectMediaReference& reference : references) {
        if (!reference.relink || !reference.url.isFileURL()) continue;
        std::string path = standardized(reference.url.path());
        size_t found = path.rfind(marker);
        if (found == std::string::npos) continue;
        std::string relative = path.substr(found + marker.size());
        // The stored part must stay inside this project's media folder: no "..", no absolute
        // part, no link that leads out of it.
        std::optional<fs::path> candidate = SafePath::joinRelative(mediaFolder, relative);
        if (!candidate) {
            logLine("[MEDIA-DEBUG-RELINK] refused " + path);
            continue;
        }
        if (standardized(*candidate) == path) continue;
        if (!isRegularFile(*candidate) || !SafePath::isInside(mediaFolder, *candidate)) continue;
        reference.relink(MediaURL::fileURL(*candidate));
    }
}

std::vector<fs::path> ProjectMedia::temporaryLocations() {
    std::vector<fs::path> locations = {"/private/var/folders/", "/var/folders/", "/private/tmp/", "/tmp/"};
    std::error_code error;
    fs::path system = fs::temp_directory_path(error);
    if (!error && !system.empty()) locations.push_back(system);
    return locations;
}

int64_t ProjectMedia::rescueTemporaryMedia(const std::vector<ProjectMediaReference>& references,
                                           const fs::path& targetFolder,
                                           const std::vector<fs::path>& temporaryLocations) {
    // Prefixes compare resolved paths on both sides, so that neither "/tmp/../home/…" nor a link
    // placed in a temporary folder passes for a temporary file.
    std::vector<std::string> prefixes;
    for (const fs::path& location : temporaryLocations) {
        std::optional<fs::path> resolved = canonicalPath(location);
        prefixes.push_back(withTrailingSlash(standardized(resolved ? *resolved : location)));
    }
    struct Candidate {
        const ProjectMediaReference* reference;
        fs::path source;
    };
    std::vector<Candidate> candidates;
    uid_t user = ::geteuid();
    for (const ProjectMediaReference& reference : references) {
        if (!reference.relink || !reference.url.isFileURL()) continue;
        std::optional<fs::path> resolved = canonicalPath(reference.url.path());
        if (!resolved) continue;
        std::string path = resolved->string();
        bool temporary = false;
        for (const std::string& prefix : prefixes) temporary = temporary || startsWith(path, prefix);
        if (!temporary) continue;
        struct stat status {};
        if (::stat(resolved->c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        if (status.st_uid != user) {
            logLine("[MEDIA-DEBUG-RESCUE] skipped " + path + ": not the user's own file");
            continue;
        }
        candidates.push_back({&reference, *resolved});
    }
    if (candidates.empty()) return 0;

    std::map<std::string, MediaURL> copied;
    for (const Candidate& candidate : candidates) {
        const ProjectMediaReference& reference = *candidate.reference;
        auto done = copied.find(candidate.source.string());
        if (done != copied.end()) {
            reference.relink(done->second);
            continue;
        }
        fs::path folder = targetFolder / folderName(reference.kind);
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) {
            logLine("[MEDIA-DEBUG-RESCUE] failed " + candidate.source.string() + ": " + error.message());
            continue;
        }
        FileResult<fs::path> destination =
            copyIntoFolder(candidate.source, folder, candidate.source.filename().string());
        if (!destination) {
            logLine("[MEDIA-DEBUG-RESCUE] failed " + candidate.source.string() + ": " +
                    destination.error().description);
            continue;
        }
        MediaURL destinationURL = MediaURL::fileURL(destination.value());
        copied.emplace(candidate.source.string(), destinationURL);
        reference.relink(destinationURL);
        logLine("[MEDIA-DEBUG-RESCUE] " + candidate.source.string() + " → " + destination.value().string());
    }
    return static_cast<int64_t>(copied.size());
}

CollectMediaResult ProjectMedia::collectMedia(const std::vector<ProjectMediaReference>& references,
                                              const fs::path& projectFolder) {
    return collectMediaFiles(references, projectFolder, [&](size_t index, const MediaURL& url) {
        if (references[index].relink) references[index].relink(url);
    });
}

CollectMediaResult ProjectMedia::collectMediaFiles(const std::vector<ProjectMediaReference>& references,
                                                   const fs::path& projectFolder, const RelinkSink& sink) {
    CollectMediaResult result;
    if (references.empty()) return result;
    fs::path mediaFolder = projectFolder / "media";
    std::string prefix = withTrailingSlash(standardized(mediaFolder));
    std::map<std::string, MediaURL> copies;
    for (size_t index = 0; index < references.size(); ++index) {
        const ProjectMediaReference& reference = references[index];
        fs::path source = reference.url.path();
        std::string name = reference.url.lastPathComponent();
        std::error_code error;
        if (!reference.url.isFileURL() || !fs::exists(source, error) || error) {
            result.notFound.push_back("Not found: " + name);
            continue;
        }
        if (startsWith(standardized(source), prefix)) {
            ++result.alreadyInPlaceCount;
            continue;
        }
        std::string key = reference.url.absoluteString();
        if (auto copy = copies.find(key); copy != copies.end()) {
            sink(index, copy->second);
            continue;
        }
        fs::path folder = mediaFolder / folderName(reference.kind);
        fs::create_directories(folder, error);
        if (error) {
            result.failures.push_back(name + ": " + error.message());
            continue;
        }
        // A file of that name counts as this one only when its bytes are the same.
        std::optional<fs::path> candidate = SafePath::join(folder, name);
        if (candidate && isSameMediaFile(source, *candidate)) {
            ++result.alreadyInPlaceCount;
            MediaURL candidateURL = MediaURL::fileURL(*candidate);
            copies.emplace(key, candidateURL);
            sink(index, candidateURL);
            continue;
        }
        FileResult<fs::path> destination = copyIntoFolder(source, folder, name);
        if (!destination) {
            result.failures.push_back(name + ": " + destination.error().description);
            continue;
        }
        ++result.copiedCount;
        MediaURL destinationURL = MediaURL::fileURL(destination.value());
        copies.emplace(key, destinationURL);
        sink(index, destinationURL);
    }
    return result;
}

bool ProjectMedia::isSameMediaFile(const fs::path& source, const fs::path& candidate) {
    std::error_code error;
    if (!fs::is_regular_file(candidate, error) || error) return false;
    if (!fs::is_regular_file(source, error) || error) return false;
    uintmax_t sourceSize = fs::file_size(source, error);
    if (error) return false;
    uintmax_t candidateSize = fs::file_size(candidate, error);
    if (error || sourceSize != candidateSize) return false;
    auto sourceDigest = sha256OfFile(source);
    auto candidateDigest = sha256OfFile(candidate);
    return sourceDigest && candidateDigest && *sourceDigest == *candidateDigest;
}

std::optional<fs::path> ProjectMedia::uniqueFileURL(const fs::path& folder, const std::string& name) {
    for (uint64_t number = 1; number <= maximumFreeNameAttempts; ++number) {
        std::optional<fs::path> candidate = SafePath::join(folder, number == 1 ? name : numberedName(name, number));
        if (!candidate) return std::nullopt;
        std::error_code error;
        if (!fs::exists(fs::symlink_status(*candidate, error))) return candidate;
    }
    return std::nullopt;
}

FileResult<fs::path> ProjectMedia::copyIntoFolder(const fs::path& source, const fs::path& folder,
                                                  const std::string& name) {
    FileDescriptor input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (input.get() < 0) return FileError::fromErrno(errno, "Could not open", source);
    struct stat status {};
    if (::fstat(input.get(), &status) != 0) return FileError::fromErrno(errno, "Could not read", source);
    if (!S_ISREG(status.st_mode)) return FileError::fromErrno(EINVAL, "Could not copy", source);

    std::string pattern = (folder / ".media-copy-XXXXXX").string();
    FileDescriptor output(::mkstemp(pattern.data()));
    if (output.get() < 0) return FileError::fromErrno(errno, "Could not create a file in", folder);
    fs::path temporary = pattern;
    auto fail = [&](int code, std::string_view action, const fs::path& path) {
        ::unlink(temporary.c_str());
        return FileError::fromErrno(code, action, path);
    };
    std::array<char, 64 * 1024> buffer;
    while (true) {
        ssize_t count = ::read(input.get(), buffer.data(), buffer.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return fail(errno, "Could not read", source);
        }
        if (count == 0) break;
        if (!writeAll(output.get(), buffer.data(), static_cast<size_t>(count)))
            return fail(errno, "Could not write", temporary);
    }
    if (::fchmod(output.get(), status.st_mode & 0777) != 0) return fail(errno, "Could not write", temporary);
    if (::fsync(output.get()) != 0) return fail(errno, "Could not write", temporary);
    if (::close(output.release()) != 0) return fail(errno, "Could not write", temporary);

    // A hard link never replaces an existing file: a name taken meanwhile moves on to the next.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::optional<fs::path> destination = uniqueFileURL(folder, name);
        if (!destination) return fail(EEXIST, "No free name for", folder / name);
        if (::link(temporary.c_str(), destination->c_str()) == 0) {
            ::unlink(temporary.c_str());
            return *destination;
        }
        if (errno != EEXIST) return fail(errno, "Could not create", *destination);
    }
    return fail(EEXIST, "No free name for", folder / name);
}

std::vector<ProjectMediaReference> ProjectMedia::mediaReferences(const Project& project) {
    return mediaReferences(project.tracks.get(), applicationFolder());
}

void ProjectMedia::relinkIntoProjectMedia(const Project& project, const fs::path& projectFolder) {
    relinkIntoProjectMedia(mediaReferences(project), projectFolder);
}

int64_t ProjectMedia::rescueTemporaryMedia(const Project& project, const std::optional<fs::path>& projectFolder) {
    fs::path target = projectFolder ? *projectFolder / "media"
                                    : QuilloraFileManager::folderURL(QuilloraFileManager::SubFolder::importedMedia);
    return rescueTemporaryMedia(mediaReferences(project), target, temporaryLocations());
}

void ProjectMedia::collectMedia(const Project& project, std::optional<std::vector<ProjectMediaReference>> references,
                                fs::path projectFolder, std::function<void(CollectMediaResult)> completion) {
    auto refs = std::make_shared<std::vector<ProjectMediaReference>>(references ? std::move(*references)
                                                                                : mediaReferences(project));
    // Copies of large videos must not hold up the interface; one queue keeps collections apart.
    static SerialQueue queue("media collection");
    queue.async([refs, projectFolder = std::move(projectFolder), completion = std::move(completion)] {
        auto relinks = std::make_shared<std::vector<std::pair<size_t, MediaURL>>>();
        CollectMediaResult result = ProjectMedia::collectMediaFiles(
            *refs, projectFolder, [&](size_t index, const MediaURL& url) { relinks->emplace_back(index, url); });
        MainQueue::async([refs, relinks, result = std::move(result), completion]() mutable {
            for (const auto& [index, url] : *relinks)
                if ((*refs)[index].relink) (*refs)[index].relink(url);
            if (completion) completion(std::move(result));
        });
    });
}

}  // namespace quillora
