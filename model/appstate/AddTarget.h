#pragma once

#include <cstdint>
#include <memory>

namespace quillora {

class Chain;
class Track;

// Where an item of the add browser goes: a list of a chain, a track's fixed pre or post
// effects, a new chain of a track, a new track, or one of the replacing and source cases that
// the project's insertion does not serve. Payloads are shared references, never copies.
struct AddTarget {
    enum class Kind : uint8_t {
        add,
        addPost,
        addPre,
        addPreFeedback,
        addPostFeedback,
        replace,
        videoSource,
        replaceVideoSource,
        imageSource,
        replaceImageSource,
        gifSource,
        newChain,
        addPointOperator,
        newTrack,
    };

    Kind kind = Kind::newTrack;
    // The chain of add, addPreFeedback, addPostFeedback, replace and the source cases.
    std::shared_ptr<Chain> chain;
    // The track of addPost, addPre and newChain.
    std::shared_ptr<Track> track;

    static AddTarget add(std::shared_ptr<Chain> chain) { return {Kind::add, std::move(chain), nullptr}; }
    static AddTarget addPreFeedback(std::shared_ptr<Chain> chain) {
        return {Kind::addPreFeedback, std::move(chain), nullptr};
    }
    static AddTarget addPostFeedback(std::shared_ptr<Chain> chain) {
        return {Kind::addPostFeedback, std::move(chain), nullptr};
    }
    static AddTarget addPost(std::shared_ptr<Track> track) { return {Kind::addPost, nullptr, std::move(track)}; }
    static AddTarget addPre(std::shared_ptr<Track> track) { return {Kind::addPre, nullptr, std::move(track)}; }
    static AddTarget newChain(std::shared_ptr<Track> track) { return {Kind::newChain, nullptr, std::move(track)}; }
    static AddTarget newTrack() { return {Kind::newTrack, nullptr, nullptr}; }
    // A case that names a chain but adds nothing to it (replace and the source cases).
    static AddTarget unserved(Kind kind, std::shared_ptr<Chain> chain) { return {kind, std::move(chain), nullptr}; }

    // The track that receives what is added: the payload track, else the payload chain's
    // parent track; none for addPointOperator and newTrack.
    std::shared_ptr<Track> receivingTrack() const;
};

}  // namespace quillora
