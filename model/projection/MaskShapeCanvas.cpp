#include "model/projection/MaskShapeCanvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillora {

namespace {

constexpr int subRows = 4;
// Larger masks than 8K on a side are not drawn.
constexpr double maximumSide = 8192;

struct Edge {
    double x0, y0, x1, y1;
    int direction;
};

// The path as closed polygons (a fill closes every subpath).
std::vector<std::vector<NormalizedPoint>> flatten(const MaskShape::Path& path) {
    std::vector<std::vector<NormalizedPoint>> polygons;
    for (const auto& element : path) {
        if (auto* move = std::get_if<MaskShape::MoveTo>(&element)) {
            polygons.push_back({move->point});
        } else if (auto* line = std::get_if<MaskShape::LineTo>(&element)) {
            if (!polygons.empty()) polygons.back().push_back(line->point);
        } else if (auto* curve = std::get_if<MaskShape::QuadCurveTo>(&element)) {
            if (polygons.empty()) continue;
            NormalizedPoint start = polygons.back().back();
            constexpr int steps = 16;
            for (int i = 1; i <= steps; ++i) {
                double t = static_cast<double>(i) / steps, u = 1 - t;
                polygons.back().push_back({u * u * start.x + 2 * u * t * curve->control.x + t * t * curve->point.x,
                                           u * u * start.y + 2 * u * t * curve->control.y + t * t * curve->point.y});
            }
        } else if (auto* circle = std::get_if<MaskShape::Circle>(&element)) {
            if (!(circle->radius > 0) || !std::isfinite(circle->radius)) continue;
            int steps = static_cast<int>(std::clamp(std::ceil(circle->radius * 2), 32.0, 2048.0));
            std::vector<NormalizedPoint> ring;
            for (int i = 0; i < steps; ++i) {
                double angle = 2 * std::numbers::pi * i / steps;
                ring.push_back({circle->center.x + circle->radius * std::cos(angle),
                                circle->center.y + circle->radius * std::sin(angle)});
            }
            polygons.push_back(std::move(ring));
        }
    }
    return polygons;
}

// Coverage (0…1 per pixel) of one shape, non-zero rule, four sub-rows per pixel with exact
// horizontal span ends.
void fillShape(const std::vector<std::vector<NormalizedPoint>>& polygons, int width, int height,
               std::vector<float>& coverage) {
    std::vector<Edge> edges;
    for (const auto& polygon : polygons)
        for (size_t i = 0; i < polygon.size(); ++i) {
            NormalizedPoint a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            if (a.y == b.y || !std::isfinite(a.x + a.y + b.x + b.y)) continue;
            edges.push_back(a.y < b.y ? Edge{a.x, a.y, b.x, b.y, 1} : Edge{b.x, b.y, a.x, a.y, -1});
        }
    if (edges.empty()) return;
    std::vector<float> row(static_cast<size_t>(width));
    std::vector<std::pair<double, int>> crossings;
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        bool any = false;
        for (int s = 0; s < subRows; ++s) {
            double sy = y + (s + 0.5) / subRows;
            crossings.clear();
            for (const Edge& e : edges)
                if (sy >= e.y0 && sy < e.y1)
                    crossings.emplace_back(e.x0 + (sy - e.y0) / (e.y1 - e.y0) * (e.x1 - e.x0), e.direction);
            if (crossings.empty()) continue;
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].second;
                if (winding == 0) continue;
                double x0 = std::clamp(crossings[i].first, 0.0, static_cast<double>(width));
                double x1 = std::clamp(crossings[i + 1].first, 0.0, static_cast<double>(width));
                for (int x = static_cast<int>(x0); x < width && x < x1; ++x) {
                    double covered = std::min(x1, x + 1.0) - std::max(x0, static_cast<double>(x));
                    if (covered > 0) row[static_cast<size_t>(x)] += static_cast<float>(covered / subRows);
                }
                any = true;
            }
        }
        if (!any) continue;
        float* out = coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) out[x] = std::max(out[x], std::min(row[static_cast<size_t>(x)], 1.0f));
    }
}

}  // namespace

std::vector<std::uint8_t> MaskShapeCanvas::draw() const {
    if (!(width >= 1) || !(height >= 1) || width > maximumSide || height > maximumSide) return {};
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    std::vector<float> coverage(static_cast<size_t>(w) * static_cast<size_t>(h), 0.0f);
    for (const MaskShape& shape : shapes) {
        std::vector<NormalizedPoint> mapped;
        mapped.reserve(shape.points.size());
        for (const NormalizedPoint& p : shape.points) mapped.push_back({p.x * width, p.y * height});
        fillShape(flatten(MaskShape::buildPath(shape.kind, mapped)), w, h, coverage);
    }
    std::vector<std::uint8_t> image(coverage.size());
    for (size_t i = 0; i < coverage.size(); ++i) {
        float value = inverted ? 1.0f - coverage[i] : coverage[i];
        image[i] = static_cast<std::uint8_t>(std::lround(value * 255.0f));
    }
    return image;
}

}  // namespace quillora
