#include "model/appstate/AddTarget.h"

#include "model/chain/Chain.h"
#include "model/track/Track.h"

namespace quillora {

std::shared_ptr<Track> AddTarget::receivingTrack() const {
    switch (kind) {
        case Kind::addPost:
        case Kind::addPre:
        case Kind::newChain: return track;
        case Kind::addPointOperator:
        case Kind::newTrack: return nullptr;
        default: return chain ? chain->parentTrack.lock() : nullptr;
    }
}

}  // namespace quillora
