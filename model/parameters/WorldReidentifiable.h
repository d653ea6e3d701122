#pragma once

#include "platform/uuid/UUID.h"

namespace quillora {

// Something whose identifier can be replaced when copied or migrated data needs fresh ones.
class WorldReidentifiable {
public:
    virtual const UUID& id() const = 0;
    virtual void replaceId(const UUID& id) = 0;

protected:
    ~WorldReidentifiable() = default;
};

}  // namespace quillora
