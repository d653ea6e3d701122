#pragma once

#include <string>

#include "model/global/AnalyticsEvent.h"

namespace quillora {

// The product-analytics client the application installs once the user agreed. Called on the
// analytics queue only.
class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void track(const std::string& eventName, const AnalyticsProperties& properties) = 0;
};

}  // namespace quillora
