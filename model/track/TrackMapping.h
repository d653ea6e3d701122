#pragma once

#include <atomic>
#include <memory>

#include "platform/coding/CodingFwd.h"
#include "platform/observe/ObservableObject.h"

namespace quillora {

// A track's output corner pin: four corners in 0…1 (y down) and two switches. Every write
// through a setter refreshes the render-side copy before it returns; the render thread reads
// only renderSnapshot.
class TrackMapping : public ObservableObject {
public:
    struct Point {
        double x = 0;
        double y = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct Snapshot {
        Point topLeft{0, 0};
        Point topRight{1, 0};
        Point bottomRight{1, 1};
        Point bottomLeft{0, 1};
        bool enabled = false;
        bool testPattern = false;
        friend bool operator==(const Snapshot&, const Snapshot&) = default;
    };

    // The unit square, both switches off.
    TrackMapping();
    explicit TrackMapping(const Snapshot& values);
    ~TrackMapping() override;

    const Snapshot& snapshot() const { return values_; }
    // The render-side copy; the only read of the render thread.
    Snapshot renderSnapshot() const;

    void setTopLeft(Point point);
    void setTopRight(Point point);
    void setBottomRight(Point point);
    void setBottomLeft(Point point);
    void setEnabled(bool enabled);
    void setTestPattern(bool testPattern);

    // Corners and "enabled" required, "test_pattern" false when missing.
    static std::shared_ptr<TrackMapping> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void publish();

    Snapshot values_;
    std::atomic<std::shared_ptr<const Snapshot>> renderValues_;
};

template <>
struct Coding<TrackMapping> {
    static std::string typeName() { return "TrackMapping"; }
    static std::shared_ptr<TrackMapping> decode(const Decoder& decoder) { return TrackMapping::decode(decoder); }
    static void encode(Encoder& encoder, const TrackMapping& mapping) { mapping.encode(encoder); }
};

}  // namespace quillora
