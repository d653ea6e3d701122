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

    // The mean of the four corners.
    Point center() const;

    // Edits of the corners. Each writes topLeft, topRight, bottomRight, bottomLeft in that order
    // through the setters; the switches stay. The gesture edits start from the corners of a
    // snapshot taken when the gesture began, so that repeated calls do not accumulate.
    void applyCorners(const Snapshot& corners);
    void translate(const Snapshot& start, double dx, double dy);
    void rotate(const Snapshot& start, double radians, Point centre);
    void scale(const Snapshot& start, double factor, Point centre);
    // Mirror about the vertical (horizontal) line through the centre; left stays left.
    void flipHorizontal();
    void flipVertical();
    // Presets with a margin m: a square inset, a rhombus touching the edge midlines, a triangle
    // with its apex (topLeft and topRight together) at the top.
    void setInset(double margin);
    void setDiamond(double margin);
    void setTriangle(double margin);
    // The unit square again.
    void reset();

    // One pin for the whole process (main thread): the corners and "enabled" travel, the test
    // pattern stays with the pin it belongs to. Pasting with nothing copied does nothing.
    void copyToClipboard() const;
    void pasteFromClipboard();

    // Corners and "enabled" required, "test_pattern" false when missing.
    static std::shared_ptr<TrackMapping> decode(const Decoder& decoder);
    void encode(Encoder& encoder) const;

private:
    void publish();
    void setCorners(Point topLeft, Point topRight, Point bottomRight, Point bottomLeft);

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
