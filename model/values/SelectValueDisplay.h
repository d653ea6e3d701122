#pragma once

#include <cstdint>

#include "platform/observe/ObservableObject.h"
#include "platform/observe/Published.h"

namespace quillora {

// The index views show for a select value while a mapping drives it, refreshed from the render
// thread at a bounded rate so that views need not observe the whole value. Main thread.
class SelectValueDisplay : public ObservableObject {
public:
    explicit SelectValueDisplay(int64_t index = 0) : selectedIndex(index, this) {}

    Published<int64_t> selectedIndex;
};

}  // namespace quillora
