#include "model/modulation/TransferCurve.h"

#include <algorithm>

namespace quillora {

std::vector<TransferCurvePoint> TransferCurve::sorted(std::vector<TransferCurvePoint> points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const TransferCurvePoint& a, const TransferCurvePoint& b) { return a.input < b.input; });
    return points;
}

double TransferCurve::evaluate(const std::vector<TransferCurvePoint>& points, bool linear, double x) {
    std::vector<TransferCurvePoint> ordered = sorted(points);
    return evaluateSorted(ordered, linear, x);
}

double TransferCurve::evaluateSorted(std::span<const TransferCurvePoint> points, bool linear, double x) {
    if (points.empty()) return x;
    if (points.front().input >= x) return points.front().output;
    if (x >= points.back().input) return points.back().output;
    if (linear) {
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const TransferCurvePoint& lo = points[i];
            const TransferCurvePoint& hi = points[i + 1];
            if (lo.input <= x && x <= hi.input) {
                double width = hi.input - lo.input;
                double t = width > 0 ? (x - lo.input) / width : 0;
                return (hi.output - lo.output) * t + lo.output;
            }
        }
        return x;  // not a number
    }
    double output = points.front().output;
    for (const TransferCurvePoint& point : points) {
        if (!(x >= point.input)) break;
        output = point.output;
    }
    return output;
}

}  // namespace quillora
