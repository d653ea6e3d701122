#pragma once

#include <span>
#include <vector>

#include "model/modulation/TransferCurvePoint.h"

namespace quillora {

// The transfer curve of a mapped value: flat below its first point and above its last, steps or
// straight lines between.
struct TransferCurve {
    // Points in any order; a stably sorted copy is evaluated. An empty list gives x.
    static double evaluate(const std::vector<TransferCurvePoint>& points, bool linear, double x);
    // Points already sorted by input (stably): no allocation, for the render thread.
    static double evaluateSorted(std::span<const TransferCurvePoint> points, bool linear, double x);
    // The stable sort by input that evaluate applies.
    static std::vector<TransferCurvePoint> sorted(std::vector<TransferCurvePoint> points);
};

}  // namespace quillora
