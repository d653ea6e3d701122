#pragma once

#include <optional>
#include <string>

#include "platform/gpu/Program.h"

namespace quillora::isf {

class ISFLineMap;

// The GL program of an ISF scene. Both stages are compiled even when one fails, so the author
// sees every error at once, and every log speaks of the author's own line numbers.
class ISFProgram : public gpu::Program {
public:
    struct Outcome;

    static Outcome build(const std::string& vertexSource, const ISFLineMap& vertexLines,
                         const std::string& fragmentSource, const ISFLineMap& fragmentLines);

private:
    explicit ISFProgram(unsigned id) : gpu::Program(id) {}
};

struct ISFProgram::Outcome {
    std::optional<ISFProgram> program;
    // Driver logs of the failing steps, rewritten to the author's lines; empty when fine.
    std::string vertexLog;
    std::string fragmentLog;
    std::string linkLog;
};

}  // namespace quillora::isf
