#pragma once

namespace quillora {

class MediaURL;
struct Gif;

// The GIF renderer that shows the selected item of a GIF playlist. Called on the main thread
// and from the posted selection tasks.
class GifSelectValueDelegate {
public:
    virtual ~GifSelectValueDelegate() = default;
    // Plays a local GIF file.
    virtual void loadGIF(const MediaURL& url) = 0;
    // Plays an item of the GIF search service, from the renderer's cache or once downloaded.
    virtual void loadGiphyGIF(const Gif& gif) = 0;
    // Shows nothing: the selection names no item.
    virtual void clearGIF() = 0;
};

}  // namespace quillora
