#pragma once

#include <memory>
#include <string>

#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"
#include "platform/uuid/UUID.h"

namespace quillora {

// An ordered list of effect slots of a track. So far it carries what parameter values read of
// it: its identity and name.
class Chain : public ObservableObject, public std::enable_shared_from_this<Chain> {
public:
    Chain();

    UUID id = UUID::random();
    Published<std::string> name{std::string(), this};
};

}  // namespace quillora
