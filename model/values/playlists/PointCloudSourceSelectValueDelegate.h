#pragma once

#include <memory>

namespace quillora {

class PLYDataSource;

// The point-cloud object that shows the selected source of its playlist. Main thread; the
// object moves the change onto its render side itself.
class PointCloudSourceSelectValueDelegate {
public:
    virtual ~PointCloudSourceSelectValueDelegate() = default;
    // Show this source (called again when its load completes).
    virtual void didSelectSource(const std::shared_ptr<PLYDataSource>& source) = 0;
    // No source is selected.
    virtual void didClearSource() = 0;
};

}  // namespace quillora
