#pragma once
#include <QSize>

// The grid's cell geometry, from the width of the grid's clip view and the thumbnail-size
// slider. Cells are spaced and inset by 12 points and carry a 32-point name line.
namespace GridGeometry {
constexpr double inset = 12;
constexpr double gap = 12;
constexpr double nameLine = 32;
constexpr double minimumInnerWidth = 120;
constexpr double sliderMinimum = 90;
constexpr double storedMaximum = 320;

double innerWidth(double clipWidth);
// Columns for a slider value; at least 1.
int columns(double clipWidth, double sliderValue);
QSize cellSize(double clipWidth, double sliderValue);
// The slider value that yields n columns; the half point keeps the floor in `columns`
// from landing on n − 1.
double thumbTarget(double clipWidth, int columns);
// The slider can always reach two columns.
double sliderMaximum(double clipWidth);
}  // namespace GridGeometry
