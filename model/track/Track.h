#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

class Chain;
class FloatValue;

// One layer of the project: its chains, one of them live, and its fader. The interface edits
// the published members on the main thread; the render thread reads the render-side copies.
class Track : public ObservableObject, public std::enable_shared_from_this<Track> {
    struct Token {};

public:
    static std::shared_ptr<Track> create();
    explicit Track(Token);
    ~Track() override;

    UUID id = UUID::random();
    Published<std::string> name{std::string(), this};

    const std::vector<std::shared_ptr<Chain>>& modules() const { return modules_; }
    // Stores the chains and copies them to the render side.
    void setModules(std::vector<std::shared_ptr<Chain>> modules);
    int activeChainIndex() const { return activeChainIndex_; }
    // Stores the index of the live chain (−1: none) and copies it to the render side.
    void setActiveChainIndex(int index);

    // The track's fader, 1.0 when created.
    const std::shared_ptr<FloatValue>& fader() const { return fader_; }

    // Render thread: the chain at the render-side active index, or none when out of range.
    Chain* activeChain() const;

private:
    std::vector<std::shared_ptr<Chain>> modules_;
    int activeChainIndex_ = 0;
    std::vector<std::shared_ptr<Chain>> cachedModules_;
    int cachedSelectedIndex_ = 0;
    std::shared_ptr<FloatValue> fader_;
};

}  // namespace quillora
