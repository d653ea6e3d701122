#include "platform/gpu/Program.h"

#include <epoxy/gl.h>

#include "platform/gpu/ContextFamily.h"

namespace quillora::gpu {

namespace {

const char* stageName(GLenum type) {
    switch (type) {
        case GL_VERTEX_SHADER: return "vertex shader";
        case GL_FRAGMENT_SHADER: return "fragment shader";
        case GL_COMPUTE_SHADER: return "compute shader";
        case GL_GEOMETRY_SHADER: return "geometry shader";
        default: return "shader";
    }
}

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

}  // namespace

unsigned Program::compileStage(unsigned type, std::string_view source, std::string& log) {
    GLuint shader = glCreateShader(type);
    if (shader == 0) {
        log = std::string(stageName(type)) + " could not be created";
        return 0;
    }
    const char* text = source.data();
    auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        log = std::string(stageName(type)) + " failed to compile:\n" + shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

unsigned Program::link(const unsigned* stages, int count, std::string& log) {
    GLuint program = glCreateProgram();
    for (int i = 0; i < count; ++i) glAttachShader(program, stages[i]);
    glLinkProgram(program);
    for (int i = 0; i < count; ++i) {
        glDetachShader(program, stages[i]);
        glDeleteShader(stages[i]);
    }
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        log = "program failed to link:\n" + programLog(program);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

BuildResult<Program> Program::build(std::string_view vertexSource, std::string_view fragmentSource) {
    if (!ContextFamily::ensureCurrent())
        return BuildResult<Program>::failure("no GL context: " + ContextFamily::errorDescription());
    std::string log;
    GLuint vertex = compileStage(GL_VERTEX_SHADER, vertexSource, log);
    if (!vertex) return BuildResult<Program>::failure(log);
    GLuint fragment = compileStage(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!fragment) {
        glDeleteShader(vertex);
        return BuildResult<Program>::failure(log);
    }
    const unsigned stages[] = {vertex, fragment};
    GLuint program = link(stages, 2, log);
    if (!program) return BuildResult<Program>::failure(log);
    return BuildResult<Program>::success(Program(program));
}

Program::~Program() {
    release();
}

Program::Program(Program&& other) noexcept : id_(other.id_), locations_(std::move(other.locations_)) {
    other.id_ = 0;
    other.locations_.clear();
}

Program& Program::operator=(Program&& other) noexcept {
    if (this != &other) {
        release();
        id_ = other.id_;
        locations_ = std::move(other.locations_);
        other.id_ = 0;
        other.locations_.clear();
    }
    return *this;
}

void Program::release() {
    if (id_ == 0) return;
    if (ContextFamily::ensureCurrent()) glDeleteProgram(id_);
    id_ = 0;
    locations_.clear();
}

void Program::use() const {
    glUseProgram(id_);
}

int Program::uniformLocation(std::string_view name) const {
    if (id_ == 0) return -1;
    std::string key(name);
    if (auto found = locations_.find(key); found != locations_.end()) return found->second;
    GLint location = glGetUniformLocation(id_, key.c_str());
    locations_.emplace(std::move(key), location);
    return location;
}

void Program::setUniform(std::string_view name, int value) {
    if (auto location = uniformLocation(name); location >= 0) glProgramUniform1i(id_, location, value);
}

void Program::setUniform(std::string_view name, float value) {
    if (auto location = uniformLocation(name); location >= 0) glProgramUniform1f(id_, location, value);
}

void Program::setUniform(std::string_view name, float x, float y) {
    if (auto location = uniformLocation(name); location >= 0) glProgramUniform2f(id_, location, x, y);
}

void Program::setUniform(std::string_view name, float x, float y, float z) {
    if (auto location = uniformLocation(name); location >= 0) glProgramUniform3f(id_, location, x, y, z);
}

void Program::setUniform(std::string_view name, float x, float y, float z, float w) {
    if (auto location = uniformLocation(name); location >= 0) glProgramUniform4f(id_, location, x, y, z, w);
}

void Program::setUniformMatrix4(std::string_view name, const float* values) {
    if (auto location = uniformLocation(name); location >= 0 && values)
        glProgramUniformMatrix4fv(id_, location, 1, GL_FALSE, values);
}

}  // namespace quillora::gpu
