#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/isf/ISFAttribType.h"
#include "platform/isf/ISFVal.h"

namespace quillora::isf {

// One input declared in an ISF header, as the scene lists it. Everything but the current value
// is fixed when the header is read; absent MIN/MAX/DEFAULT hold the implied values of the type
// (float 0…1 starting at its minimum, point2D (0,0)…(0,0), colour black…white, long 0).
class ISFAttrib {
public:
    struct Declaration {
        std::string name;
        std::string label;
        std::string description;
        ISFAttribType type = ISFAttribType::Float;
        ISFVal defaultVal;
        ISFVal minVal;
        ISFVal maxVal;
        ISFVal identityVal;
        std::vector<std::string> labels;
        std::vector<int64_t> values;
        // audio and audioFFT: the number of samples the shader asks for (MAX), when given.
        std::optional<int> maxSamples;
    };

    explicit ISFAttrib(Declaration declaration);

    // Empty when the header gave none.
    const std::string& attribName() const { return d_.name; }
    const std::string& attribLabel() const { return d_.label; }
    const std::string& attribDescription() const { return d_.description; }
    ISFAttribType attribType() const { return d_.type; }
    const ISFVal& defaultVal() const { return d_.defaultVal; }
    const ISFVal& minVal() const { return d_.minVal; }
    const ISFVal& maxVal() const { return d_.maxVal; }
    const ISFVal& identityVal() const { return d_.identityVal; }
    // LABELS of a long input, as written (empty when absent).
    const std::vector<std::string>& labelArray() const { return d_.labels; }
    // VALUES of a long input; when the header gave only LABELS these are 0, 1, 2, …
    const std::vector<int64_t>& valArray() const { return d_.values; }
    std::optional<int> maxSamples() const { return d_.maxSamples; }

    bool isTexture() const { return isfAttribTypeIsTexture(d_.type); }

    // The long value a menu position stands for: VALUES[index], or the index itself when the
    // input has no such entry.
    int64_t valueForLabelIndex(int64_t index) const;

    // The value the shader receives next; starts at the default. Render side only.
    const ISFVal& currentVal() const { return current_; }
    void setCurrentVal(const ISFVal& value);

private:
    Declaration d_;
    ISFVal current_;
};

}  // namespace quillora::isf
