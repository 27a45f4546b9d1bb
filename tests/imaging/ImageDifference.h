/*
 * Compares two pictures pixel by pixel, giving image tests one number to hold against a tolerance.
 */
#pragma once
#include <QImage>
#include <algorithm>
#include <cstdlib>

// The mean difference of the channels of two pictures of one size, 0..255.
inline double meanDifference(const QImage& a, const QImage& b) {
    // One shared format makes each pixel a single QRgb.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // The lower bound of 1 makes an empty picture give 0 instead of dividing by zero.
    return sum / (3.0 * std::max(1, x.width() * x.height()));
}
