#pragma once

namespace quillora {

// The value's own modulators as the mapping resolver reaches them: each answers the
// modulator's output for the frame being evaluated, or 0 when the value has none. The value
// being evaluated supplies them for the length of one resolve call.
class MappingModulatorReaders {
public:
    virtual float lfoValue() = 0;
    virtual float sequencerValue() = 0;
    virtual float loopRecorderValue() = 0;

protected:
    ~MappingModulatorReaders() = default;
};

}  // namespace quillora
