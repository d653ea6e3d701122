#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gpu/BuildResult.h"

namespace quillora::gpu {

// A linked GL program, shared by every context of the family. Uniform setters work without
// binding the program (direct state access) and cache locations by name. Uniform values are
// program state shared across contexts: set them from one thread at a time.
class Program {
public:
    // The failure log names the stage ("vertex shader", "fragment shader", "program link").
    static BuildResult<Program> build(std::string_view vertexSource, std::string_view fragmentSource);

    Program() = default;
    ~Program();
    Program(Program&& other) noexcept;
    Program& operator=(Program&& other) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool isValid() const { return id_ != 0; }
    unsigned id() const { return id_; }
    void use() const;

    // -1 when the program has no active uniform of that name.
    int uniformLocation(std::string_view name) const;
    bool hasUniform(std::string_view name) const { return uniformLocation(name) >= 0; }

    // Setting a uniform the program lacks does nothing (the driver drops unused uniforms).
    void setUniform(std::string_view name, int value);
    void setUniform(std::string_view name, float value);
    void setUniform(std::string_view name, float x, float y);
    void setUniform(std::string_view name, float x, float y, float z);
    void setUniform(std::string_view name, float x, float y, float z, float w);
    // Column-major 4x4.
    void setUniformMatrix4(std::string_view name, const float* values);

protected:
    explicit Program(unsigned id) : id_(id) {}
    // Compiles one stage; on failure fills the log with the stage name and the driver's text.
    static unsigned compileStage(unsigned type, std::string_view source, std::string& log);
    // Links the given stages into a new program; 0 and a log on failure. Deletes the stages.
    static unsigned link(const unsigned* stages, int count, std::string& log);

private:
    void release();

    unsigned id_ = 0;
    mutable std::unordered_map<std::string, int> locations_;
};

}  // namespace quillora::gpu
