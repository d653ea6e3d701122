#include "platform/isf/ISFProgram.h"

#include <epoxy/gl.h>

#include <vector>

#include "platform/gpu/ContextFamily.h"
#include "platform/isf/ISFLineMap.h"

namespace quillora::isf {
namespace {

// The gpu layer heads its logs with the failing stage; the scene files them by stage already.
std::string withoutStageLine(const std::string& log) {
    size_t colon = log.find(":\n");
    if (colon != std::string::npos && colon < 40 && log.find('\n') == colon + 1) return log.substr(colon + 2);
    return log;
}

// An undeclared image name in IMG_* also makes the driver report the helper uniforms and helper
// calls it expanded to; only the author's own name is worth reading.
std::string withoutMacroEchoes(const std::string& log) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        lines.push_back(log.substr(start, end - start));
        start = end + 1;
    }
    std::string out;
    bool skippingCandidates = false;
    for (const std::string& line : lines) {
        bool helperUniform = line.find("undeclared") != std::string::npos && line.find("`_") != std::string::npos &&
                             (line.find("_imgRect'") != std::string::npos ||
                              line.find("_imgSize'") != std::string::npos || line.find("_flip'") != std::string::npos);
        bool helperCall =
            line.find("call to `isf_sample") != std::string::npos && line.find("(error") != std::string::npos;
        if (helperCall)
            skippingCandidates = true;
        else if (skippingCandidates && line.find("error:    ") == std::string::npos)
            skippingCandidates = false;
        if (helperUniform || helperCall || skippingCandidates) continue;
        out += (out.empty() ? "" : "\n") + line;
    }
    return out.empty() ? log : out;
}

}  // namespace

ISFProgram::Outcome ISFProgram::build(const std::string& vertexSource, const ISFLineMap& vertexLines,
                                      const std::string& fragmentSource, const ISFLineMap& fragmentLines) {
    Outcome outcome;
    if (!gpu::ContextFamily::ensureCurrent()) {
        outcome.linkLog = "no GL context: " + gpu::ContextFamily::errorDescription();
        return outcome;
    }
    std::string log;
    unsigned vertex = compileStage(GL_VERTEX_SHADER, vertexSource, log);
    if (!vertex) outcome.vertexLog = withoutMacroEchoes(vertexLines.rewriteLog(withoutStageLine(log)));
    log.clear();
    unsigned fragment = compileStage(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fragment) outcome.fragmentLog = withoutMacroEchoes(fragmentLines.rewriteLog(withoutStageLine(log)));
    if (!vertex || !fragment) {
        if (vertex) glDeleteShader(vertex);
        if (fragment) glDeleteShader(fragment);
        return outcome;
    }
    log.clear();
    const unsigned stages[] = {vertex, fragment};
    unsigned id = link(stages, 2, log);
    if (!id) {
        // Link messages rarely carry locations; rewrite the fragment ones when they do.
        outcome.linkLog = fragmentLines.rewriteLog(withoutStageLine(log));
        if (outcome.linkLog.empty()) outcome.linkLog = "the program could not be linked";
        return outcome;
    }
    outcome.program = ISFProgram(id);
    return outcome;
}

}  // namespace quillora::isf
