#pragma once

#include "platform/uuid/UUID.h"

namespace quillora {

// A parameter the views' parameter interaction can address.
class InteractableParameter {
public:
    virtual const UUID& id() const = 0;

protected:
    ~InteractableParameter() = default;
};

}  // namespace quillora
