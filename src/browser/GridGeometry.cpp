/*
 * Turns the clip view's width and the slider's value into columns and cell sizes, and back from a
 * column count to a slider value.
 */
#include "browser/GridGeometry.h"
#include <algorithm>
#include <cmath>

namespace GridGeometry {
double innerWidth(double clipWidth) { return std::max(clipWidth - 2 * inset, minimumInnerWidth); }

int columns(double clipWidth, double sliderValue) {
    const double w = innerWidth(clipWidth);
    // A clip 624 wide leaves 600 inside; at slider 90 that is floor(612 / 102) = 6 columns, each
    // cell 89 wide.
    return std::max(1, int(std::floor((w + gap) / (sliderValue + gap))));
}

QSize cellSize(double clipWidth, double sliderValue) {
    const double w = innerWidth(clipWidth);
    const int c = columns(clipWidth, sliderValue);
    const int width = int(std::floor((w - gap * (c - 1)) / c)) - 1;
    return QSize(width, width + int(nameLine));
}

double thumbTarget(double clipWidth, int n) {
    return (innerWidth(clipWidth) + gap) / std::max(n, 1) - gap - 0.5;
}

double sliderMaximum(double clipWidth) { return std::max(storedMaximum, thumbTarget(clipWidth, 2)); }
}  // namespace GridGeometry
