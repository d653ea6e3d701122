#pragma once

#include <string>
#include <vector>

#include "platform/isf/ISFLineMap.h"

namespace quillora::isf {

class ISFDoc;

// Turns an ISF document into a GLSL 4.50 core vertex and fragment shader pair: the ISF uniforms,
// the IMG_* functions and isf_vertShaderInit are declared ahead of the author's code, and older
// GLSL in the author's code (gl_FragColor, texture2D, varying, vv_ names, non-constant global
// initialisers, …) is rewritten in place so every author line keeps its number.
class ISFShaderTranslator {
public:
    struct Sampler {
        std::string name;      // as the header names it
        std::string glslName;  // as the shader declares it
        bool cube = false;
    };
    struct Result {
        std::string vertexShader;
        std::string fragmentShader;
        ISFLineMap vertexLines;
        ISFLineMap fragmentLines;
        // Every texture the shaders can sample, in texture-unit order.
        std::vector<Sampler> samplers;
        // The author's own fragment inputs ("varying"/"in" at file scope), which only a vertex
        // shader can write, by the names the author gave them.
        std::vector<std::string> fragmentInputs;
    };

    static Result translate(const ISFDoc& doc);

    // The GLSL name of an input, buffer or import: names that later GLSL made keywords
    // ("sample", "texture", …) get the same "isf_kw_" prefix the rewrite gives them in code.
    static std::string glslName(const std::string& name);

    // The rewrite of one stage's author code (exposed for tests). Lines are never added or removed.
    enum class Stage { Vertex, Fragment };
    struct Rewrite {
        std::string code;
        std::vector<std::string> extensions;  // #extension lines moved to the preamble
        std::vector<std::string> inputs;      // fragment stage: names of file-scope "in"/"varying" declarations
        bool writesFragColor = false;
        bool hasMain = false;
    };
    static Rewrite rewriteAuthorCode(const std::string& code, Stage stage,
                                     const std::vector<std::string>& declaredNames);
};

}  // namespace quillora::isf
