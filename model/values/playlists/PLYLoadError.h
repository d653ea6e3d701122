#pragma once

#include <cstdint>
#include <string>

namespace quillora {

// Why loading a PLY point-cloud file failed. Besides the reader's own cases it carries the file
// system's errors and cancellation, which callers tell apart by kind.
struct PLYLoadError {
    enum class Kind : uint8_t { parseFailed, bookmarkAccessDenied, isGaussianSplat, fileSystem, cancelled };

    Kind kind = Kind::parseFailed;
    std::string message;  // the reader's or the file system's own words

    static PLYLoadError parseFailed(std::string message) { return {Kind::parseFailed, std::move(message)}; }
    static PLYLoadError bookmarkAccessDenied() { return {Kind::bookmarkAccessDenied, {}}; }
    static PLYLoadError isGaussianSplat() { return {Kind::isGaussianSplat, {}}; }
    static PLYLoadError fileSystem(std::string message) { return {Kind::fileSystem, std::move(message)}; }
    static PLYLoadError cancelled() { return {Kind::cancelled, {}}; }

    std::string description() const {
        switch (kind) {
            case Kind::bookmarkAccessDenied: return "Could not access file (sandbox bookmark denied)";
            case Kind::isGaussianSplat:
                return "This .ply is a Gaussian splat cloud. Add it via the Gaussian Splat object instead.";
            case Kind::cancelled: return "The load was cancelled.";
            case Kind::parseFailed:
            case Kind::fileSystem: return message;
        }
        return message;
    }
};

}  // namespace quillora
