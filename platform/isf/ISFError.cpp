#include "platform/isf/ISFError.h"

namespace quillora::isf {

std::string_view ISFError::dictionaryKey(Kind kind) {
    switch (kind) {
        case Kind::File:
            return "fileErrLog";
        case Kind::Header:
            return "jsonErrLog";
        case Kind::Pass:
            return "passErrLog";
        case Kind::Import:
            return "importErrLog";
        case Kind::Vertex:
            return "vertErrLog";
        case Kind::Fragment:
            return "fragErrLog";
        case Kind::Link:
            return "linkErrLog";
        case Kind::Render:
            return "renderErrLog";
        case Kind::Timeout:
            return "timeoutErrLog";
    }
    return "fragErrLog";
}

}  // namespace quillora::isf
