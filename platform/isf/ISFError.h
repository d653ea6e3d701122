#pragma once

#include <string>
#include <string_view>

namespace quillora::isf {

// A readable load, compile or render failure of an ISF shader.
struct ISFError {
    enum class Kind { File, Header, Pass, Import, Vertex, Fragment, Link, Render, Timeout };

    Kind kind = Kind::Header;
    std::string message;

    // The scene's error dictionary key for this kind: "fileErrLog", "jsonErrLog", "passErrLog",
    // "importErrLog", "vertErrLog", "fragErrLog", "linkErrLog", "renderErrLog", "timeoutErrLog".
    static std::string_view dictionaryKey(Kind kind);
};

}  // namespace quillora::isf
