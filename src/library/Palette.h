#pragma once
#include <QColor>
#include <QString>
#include <cstdint>
#include <vector>

// A tag colour: its name as written into sidecars and its 24-bit RGB value.
struct NamedColour {
    QString name;
    std::uint32_t hex = 0;
    QColor color() const { return QColor::fromRgb((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF); }
    bool operator==(const NamedColour&) const = default;
};

namespace Palette {
// The ten tag colours; position n (1-based) is the default colour of tag n.
const std::vector<NamedColour>& all();
}

// The fixed dark palette of the interface.
namespace Theme {
QColor bg();
QColor sidebar();
QColor bar();
QColor stage();
QColor cell();
QColor cellSelected();
QColor line();
QColor control();
QColor chipLine();
QColor text();
QColor text2();
QColor text3();
QColor quiet();
QColor tagTrack();
}  // namespace Theme
