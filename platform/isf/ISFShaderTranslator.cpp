#include "platform/isf/ISFShaderTranslator.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/isf/ISFAttrib.h"
#include "platform/isf/ISFDoc.h"

namespace quillora::isf {
namespace {

bool identStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool identChar(char c) { return identStart(c) || (c >= '0' && c <= '9'); }
bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Words of later GLSL versions that older shaders use as names; renamed when they stand where a
// name stands (followed by an operator or punctuation rather than by a declaration).
const std::set<std::string, std::less<>>& laterKeywords() {
    static const std::set<std::string, std::less<>> words = {
        "sample",    "smooth",    "flat",        "noperspective", "centroid", "patch",     "subroutine",
        "common",    "partition", "active",      "resource",      "precise",  "coherent",  "restrict",
        "readonly",  "writeonly", "buffer",      "shared",        "filter",   "input",     "output",
        "invariant", "layout",    "atomic_uint", "superp",        "varying",  "attribute", "texture"};
    return words;
}

// Old names and their 4.50 core spelling.
const std::unordered_map<std::string_view, std::string_view>& renames(ISFShaderTranslator::Stage stage) {
    static const std::unordered_map<std::string_view, std::string_view> common = {
        {"gl_FragColor", "isf_FragColor"},
        {"texture2D", "isf_texture2D"},
        {"texture2DRect", "isf_texture2DRect"},
        {"texture2DProj", "textureProj"},
        {"texture2DRectProj", "textureProj"},
        {"texture2DLod", "textureLod"},
        {"texture2DLodEXT", "textureLod"},
        {"texture2DProjLod", "textureProjLod"},
        {"texture2DGradEXT", "textureGrad"},
        {"texture2DGrad", "textureGrad"},
        {"textureCube", "texture"},
        {"textureCubeLod", "textureLod"},
        {"textureCubeLodEXT", "textureLod"},
        {"texture3D", "texture"},
        {"texture1D", "texture"},
        {"shadow2D", "texture"},
        {"vv_FragNormCoord", "isf_FragNormCoord"},
        {"vv_vertShaderInit", "isf_vertShaderInit"},
        {"sampler2DRect", "sampler2D"},
    };
    static const std::unordered_map<std::string_view, std::string_view> vertex = [] {
        auto m = common;
        m.emplace("varying", "out");
        m.emplace("attribute", "in");
        m.emplace("gl_Vertex", "isf_Vertex");
        m.emplace("gl_MultiTexCoord0", "isf_MultiTexCoord0");
        m.emplace("gl_ModelViewProjectionMatrix", "isf_ModelViewProjectionMatrix");
        m.emplace("ftransform", "isf_ftransform");
        return m;
    }();
    static const std::unordered_map<std::string_view, std::string_view> fragment = [] {
        auto m = common;
        m.emplace("varying", "in");
        return m;
    }();
    return stage == ISFShaderTranslator::Stage::Vertex ? vertex : fragment;
}

// Replaces every character but line breaks with spaces, so lines and columns stay put.
void blank(std::string& text, size_t from, size_t to) {
    for (size_t i = from; i < to && i < text.size(); ++i)
        if (text[i] != '\n' && text[i] != '\r') text[i] = ' ';
}

class Rewriter {
public:
    Rewriter(const std::string& in, ISFShaderTranslator::Stage stage, const std::vector<std::string>& declared)
        : s_(in), stage_(stage), declared_(declared.begin(), declared.end()) {}

    ISFShaderTranslator::Rewrite run() {
        out_.reserve(s_.size() + s_.size() / 8);
        bool lineStart = true;
        while (i_ < s_.size()) {
            char c = s_[i_];
            char next = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
            if (c == '/' && next == '/') {
                size_t end = s_.find('\n', i_);
                if (end == std::string::npos) end = s_.size();
                out_.append(s_, i_, end - i_);
                i_ = end;
                continue;
            }
            if (c == '/' && next == '*') {
                size_t end = s_.find("*/", i_ + 2);
                end = end == std::string::npos ? s_.size() : end + 2;
                out_.append(s_, i_, end - i_);
                i_ = end;
                continue;
            }
            if (c == '\n') {
                out_.push_back(c);
                ++i_;
                lineStart = true;
                continue;
            }
            if (space(c)) {
                out_.push_back(c);
                ++i_;
                continue;
            }
            if (c == '#' && lineStart) {
                directive();
                continue;
            }
            lineStart = false;
            if ((c >= '0' && c <= '9') || (c == '.' && next >= '0' && next <= '9')) {
                size_t start = i_;
                while (i_ < s_.size() &&
                       (identChar(s_[i_]) || s_[i_] == '.' ||
                        ((s_[i_] == '+' || s_[i_] == '-') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E'))))
                    ++i_;
                out_.append(s_, start, i_ - start);
                continue;
            }
            if (identStart(c)) {
                identifier();
                continue;
            }
            if (c == '{') ++braceDepth_;
            if (c == '}' && braceDepth_ > 0) --braceDepth_;
            if (c == '(') ++parenDepth_;
            if (c == ')' && parenDepth_ > 0) --parenDepth_;
            out_.push_back(c);
            ++i_;
        }
        result_.code = std::move(out_);
        return std::move(result_);
    }

private:
    // Skips spaces and comments in the input from pos; returns the next significant position.
    size_t skip(size_t pos) const {
        while (pos < s_.size()) {
            if (space(s_[pos]))
                ++pos;
            else if (s_.compare(pos, 2, "//") == 0) {
                pos = s_.find('\n', pos);
                if (pos == std::string::npos) return s_.size();
            } else if (s_.compare(pos, 2, "/*") == 0) {
                pos = s_.find("*/", pos + 2);
                if (pos == std::string::npos) return s_.size();
                pos += 2;
            } else
                break;
        }
        return pos;
    }
    std::string_view wordAt(size_t pos) const {
        if (pos >= s_.size() || !identStart(s_[pos])) return {};
        size_t end = pos;
        while (end < s_.size() && identChar(s_[end])) ++end;
        return std::string_view(s_).substr(pos, end - pos);
    }

    void directive() {
        size_t start = i_;
        size_t end = i_;
        while (end < s_.size() && s_[end] != '\n') {
            if (s_[end] == '\\' && end + 1 < s_.size() && s_[end + 1] == '\n')
                end += 2;
            else if (s_[end] == '\\' && end + 2 < s_.size() && s_[end + 1] == '\r' && s_[end + 2] == '\n')
                end += 3;
            else
                ++end;
        }
        std::string text = s_.substr(start, end - start);
        size_t name = text.find_first_not_of(" \t", 1);
        std::string_view word = name == std::string::npos ? std::string_view{} : std::string_view(text).substr(name);
        size_t wordEnd = 0;
        while (wordEnd < word.size() && identChar(word[wordEnd])) ++wordEnd;
        word = word.substr(0, wordEnd);
        if (word == "version") {
            blank(text, 0, text.size());
            out_ += text;
        } else if (word == "extension") {
            std::string line = text;
            size_t require = line.find("require");
            if (require != std::string::npos) line.replace(require, 7, "enable");
            // Extensions for WebGL-era helpers are part of 4.50 itself.
            static constexpr std::array<std::string_view, 5> builtIn = {
                "GL_OES_standard_derivatives", "GL_EXT_shader_texture_lod", "GL_ARB_texture_rectangle",
                "GL_EXT_gpu_shader4", "GL_ARB_shader_texture_lod"};
            bool skipIt = std::any_of(builtIn.begin(), builtIn.end(),
                                      [&](std::string_view e) { return line.find(e) != std::string::npos; });
            for (char& ch : line)
                if (ch == '\n' || ch == '\r' || ch == '\\') ch = ' ';
            if (!skipIt) result_.extensions.push_back(line);
            blank(text, 0, text.size());
            out_ += text;
        } else {
            // Macro bodies get the same renames as code.
            std::string body = text.substr(1);
            Rewriter inner(body, stage_, {});
            inner.inDirective_ = true;
            ISFShaderTranslator::Rewrite rewritten = inner.run();
            out_ += '#';
            out_ += rewritten.code;
            if (rewritten.writesFragColor) result_.writesFragColor = true;
        }
        i_ = end;
    }

    void identifier() {
        size_t start = i_;
        while (i_ < s_.size() && identChar(s_[i_])) ++i_;
        std::string_view word = std::string_view(s_).substr(start, i_ - start);

        if (!inDirective_ && braceDepth_ == 0 && removeDuplicateDeclaration(start, word)) return;
        // Parameter qualifiers ("in vec2 p") sit inside parentheses; inputs of the stage do not.
        if (stage_ == ISFShaderTranslator::Stage::Fragment && !inDirective_ && braceDepth_ == 0 && parenDepth_ == 0 &&
            (word == "in" || word == "varying") && !standsAsName())
            recordInput();

        if (word == "main" && braceDepth_ == 0 && !inDirective_) {
            size_t after = skip(i_);
            if (after < s_.size() && s_[after] == '(') result_.hasMain = true;
        }

        if (word == "gl_FragData") {
            size_t open = skip(i_);
            if (open < s_.size() && s_[open] == '[') {
                size_t digit = skip(open + 1);
                if (digit < s_.size() && s_[digit] == '0') {
                    size_t close = skip(digit + 1);
                    if (close < s_.size() && s_[close] == ']') {
                        std::string span = s_.substr(start, close + 1 - start);
                        blank(span, 0, span.size());
                        span.replace(0, 13, "isf_FragColor");
                        out_ += span;
                        i_ = close + 1;
                        result_.writesFragColor = true;
                        return;
                    }
                }
            }
        }
        if (word == "gl_FragColor") result_.writesFragColor = true;

        const auto& map = renames(stage_);
        if (auto it = map.find(word); it != map.end()) {
            // "varying" and "attribute" are only renamed where they qualify a declaration.
            if ((word == "varying" || word == "attribute") && standsAsName()) {
                out_ += "isf_kw_";
                out_ += word;
                return;
            }
            out_ += it->second;
            return;
        }
        if (laterKeywords().count(word) && standsAsName()) {
            out_ += "isf_kw_";
            out_ += word;
            return;
        }
        out_ += word;
    }

    // True when the word just read is used as a name: what follows is an operator, punctuation
    // or the end, not another word (a qualifier is followed by the rest of a declaration).
    bool standsAsName() const {
        size_t after = skip(i_);
        if (after >= s_.size()) return true;
        char c = s_[after];
        if (identStart(c)) return false;
        if (c == '(') {
            // "texture(" is the 4.50 call; "layout(" a qualifier.
            return false;
        }
        if (c == '#') return false;
        return true;
    }

    // Drops an author's declaration of a name the preamble already declares
    // ("uniform float TIME;", "varying vec2 isf_FragNormCoord;").
    bool removeDuplicateDeclaration(size_t start, std::string_view word) {
        if (word != "uniform" && word != "varying" && word != "in" && word != "out") return false;
        size_t pos = skip(i_);
        std::string_view type = wordAt(pos);
        if (type == "lowp" || type == "mediump" || type == "highp") {
            pos = skip(pos + type.size());
            type = wordAt(pos);
        }
        if (type.empty()) return false;
        pos = skip(pos + type.size());
        std::string_view name = wordAt(pos);
        if (name.empty()) return false;
        size_t semicolon = skip(pos + name.size());
        if (semicolon >= s_.size() || s_[semicolon] != ';') return false;
        bool duplicate = word == "uniform" ? declared_.count(std::string(name)) > 0
                                           : (name == "isf_FragNormCoord" || name == "vv_FragNormCoord");
        if (word == "out" && stage_ == ISFShaderTranslator::Stage::Fragment) duplicate = false;
        if (!duplicate) return false;
        std::string span = s_.substr(start, semicolon + 1 - start);
        blank(span, 0, span.size());
        out_ += span;
        i_ = semicolon + 1;
        return true;
    }

    // Notes the name declared after "in"/"varying" at i_ ("varying highp vec2 name[3];").
    void recordInput() {
        size_t pos = skip(i_);
        std::string_view type = wordAt(pos);
        if (type == "lowp" || type == "mediump" || type == "highp") {
            pos = skip(pos + type.size());
            type = wordAt(pos);
        }
        if (type.empty()) return;
        std::string name(wordAt(skip(pos + type.size())));
        if (name.empty() || name == "isf_FragNormCoord" || name == "vv_FragNormCoord") return;
        if (std::find(result_.inputs.begin(), result_.inputs.end(), name) == result_.inputs.end())
            result_.inputs.push_back(std::move(name));
    }

    const std::string& s_;
    ISFShaderTranslator::Stage stage_;
    std::set<std::string, std::less<>> declared_;
    std::string out_;
    size_t i_ = 0;
    int braceDepth_ = 0;
    int parenDepth_ = 0;
    bool inDirective_ = false;
    ISFShaderTranslator::Rewrite result_;
};

std::string_view glslType(ISFAttribType type) {
    switch (type) {
        case ISFAttribType::Event:
        case ISFAttribType::Bool:
            return "bool";
        case ISFAttribType::Long:
            return "int";
        case ISFAttribType::Float:
            return "float";
        case ISFAttribType::Point2D:
            return "vec2";
        case ISFAttribType::Color:
            return "vec4";
        case ISFAttribType::Cube:
            return "samplerCube";
        default:
            return "sampler2D";
    }
}

constexpr std::string_view kCommonHelpers = R"(uniform int PASSINDEX;
uniform vec2 RENDERSIZE;
uniform float TIME;
uniform float TIMEDELTA;
uniform vec4 DATE;
uniform int FRAMEINDEX;
vec4 isf_sampleNorm(sampler2D s, vec4 r, bool f, vec2 n) { return texture(s, vec2(r.x + n.x * r.z, f ? r.y + (1.0 - n.y) * r.w : r.y + n.y * r.w)); }
vec4 isf_samplePixel(sampler2D s, vec4 r, vec2 size, bool f, vec2 p) { return isf_sampleNorm(s, r, f, p / max(size, vec2(1.0))); }
vec4 isf_texture2D(sampler2D s, vec2 c) { return texture(s, c); }
vec4 isf_texture2DRect(sampler2D s, vec2 c) { return texture(s, c / vec2(textureSize(s, 0))); }
#define IMG_NORM_PIXEL(img, coord) isf_sampleNorm(img, _##img##_imgRect, _##img##_flip, coord)
#define IMG_PIXEL(img, coord) isf_samplePixel(img, _##img##_imgRect, _##img##_imgSize, _##img##_flip, coord)
#define IMG_THIS_NORM_PIXEL(img) IMG_NORM_PIXEL(img, isf_FragNormCoord)
#define IMG_NORM_THIS_PIXEL(img) IMG_NORM_PIXEL(img, isf_FragNormCoord)
#define IMG_THIS_PIXEL(img) IMG_NORM_PIXEL(img, isf_FragNormCoord)
#define IMG_SIZE(img) _##img##_imgSize
)";

constexpr std::string_view kVertexHelpers = R"(out vec2 isf_FragNormCoord;
vec2 isf_quadCorner() { return vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)); }
#define isf_Vertex vec4(isf_quadCorner() * RENDERSIZE, 0.0, 1.0)
#define isf_MultiTexCoord0 vec4(isf_quadCorner(), 0.0, 1.0)
#define isf_ModelViewProjectionMatrix mat4(2.0 / RENDERSIZE.x, 0.0, 0.0, 0.0, 0.0, 2.0 / RENDERSIZE.y, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0, -1.0, -1.0, 0.0, 1.0)
vec4 isf_ftransform() { return vec4(isf_quadCorner() * 2.0 - 1.0, 0.0, 1.0); }
void isf_vertShaderInit() {
    vec2 corner = isf_quadCorner();
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
    isf_FragNormCoord = corner;
}
)";

int countLines(std::string_view text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

}  // namespace

ISFShaderTranslator::Rewrite ISFShaderTranslator::rewriteAuthorCode(const std::string& code, Stage stage,
                                                                    const std::vector<std::string>& declaredNames) {
    return Rewriter(code, stage, declaredNames).run();
}

std::string ISFShaderTranslator::glslName(const std::string& name) {
    return laterKeywords().count(name) ? "isf_kw_" + name : name;
}

ISFShaderTranslator::Result ISFShaderTranslator::translate(const ISFDoc& doc) {
    Result result;

    std::string uniforms;
    std::vector<std::string> declared = {"PASSINDEX", "RENDERSIZE", "TIME", "TIMEDELTA", "DATE", "FRAMEINDEX"};
    auto addSampler = [&](const std::string& headerName, bool cube) {
        std::string name = glslName(headerName);
        result.samplers.push_back({headerName, name, cube});
        uniforms += cube ? "uniform samplerCube " : "uniform sampler2D ";
        uniforms += name + ";\n";
        uniforms += "uniform vec4 _" + name + "_imgRect;\nuniform vec2 _" + name + "_imgSize;\nuniform bool _" + name +
                    "_flip;\n";
        for (const char* suffix : {"", "_imgRect", "_imgSize", "_flip"})
            declared.push_back(suffix[0] ? "_" + name + suffix : name);
    };
    for (const auto& attrib : doc.inputs()) {
        if (attrib->attribName().empty()) continue;
        if (attrib->isTexture()) {
            addSampler(attrib->attribName(), attrib->attribType() == ISFAttribType::Cube);
        } else {
            std::string name = glslName(attrib->attribName());
            uniforms += "uniform " + std::string(glslType(attrib->attribType())) + " " + name + ";\n";
            declared.push_back(name);
        }
    }
    for (const ISFImport& import : doc.imports()) addSampler(import.name, import.cube);
    for (const std::string& target : doc.targetNames()) addSampler(target, false);
    for (const std::string& buffer : doc.unrenderedBufferNames()) addSampler(buffer, false);

    // Fragment stage.
    Rewrite fragment = rewriteAuthorCode(doc.fragmentBody(), Stage::Fragment, declared);
    std::string fragmentPreamble = "#version 450 core\n";
    for (const std::string& e : fragment.extensions) fragmentPreamble += e + "\n";
    if (fragment.writesFragColor) fragmentPreamble += "layout(location = 0) out vec4 isf_FragColor;\n";
    fragmentPreamble += "in vec2 isf_FragNormCoord;\n";
    fragmentPreamble += kCommonHelpers;
    fragmentPreamble += "vec4 isf_texture2D(sampler2D s, vec2 c, float bias) { return texture(s, c, bias); }\n";
    fragmentPreamble += uniforms;
    result.fragmentLines = ISFLineMap(countLines(fragmentPreamble));
    result.fragmentShader = fragmentPreamble + fragment.code;
    result.fragmentInputs = std::move(fragment.inputs);

    // Vertex stage: the author's companion file, or one that only places the quad.
    std::string vertexCode =
        doc.vertexSource() ? *doc.vertexSource() : std::string("void main() { isf_vertShaderInit(); }\n");
    Rewrite vertex = rewriteAuthorCode(vertexCode, Stage::Vertex, declared);
    std::string vertexPreamble = "#version 450 core\n";
    for (const std::string& e : vertex.extensions) vertexPreamble += e + "\n";
    vertexPreamble += kCommonHelpers;
    vertexPreamble += kVertexHelpers;
    vertexPreamble += uniforms;
    result.vertexLines = ISFLineMap(countLines(vertexPreamble));
    result.vertexShader = vertexPreamble + vertex.code;
    return result;
}

}  // namespace quillora::isf
