/*
 * Keeps the program's fixed colours as 24-bit 0xRRGGBB constants. The tag palette is one list,
 * built on first use and handed out by reference, while each interface colour is unpacked afresh
 * on every call.
 */
#include "library/Palette.h"

namespace Palette {
// Order and spelling both matter: Prefs takes entry n - 1 as the default of tags 1 to 9 and saves
// choices by name.
const std::vector<NamedColour>& all() {
    static const std::vector<NamedColour> colours{
        {"Blue", 0x3B82F6},   {"Red", 0xEF4444},    {"Yellow", 0xEAB308}, {"Pink", 0xEC4899},
        {"Green", 0x22C55E},  {"Orange", 0xF97316}, {"Purple", 0x8B5CF6}, {"Teal", 0x14B8A6},
        {"Grey", 0xA3A3A3},   {"White", 0xF5F5F4}};
    return colours;
}
}  // namespace Palette

namespace Theme {
namespace {
// For 0x1C1C1E this gives red 28, green 28, blue 30.
QColor rgb(std::uint32_t hex) { return QColor::fromRgb((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF); }
}  // namespace
QColor bg() { return rgb(0x1C1C1E); }
QColor sidebar() { return rgb(0x202022); }
QColor bar() { return rgb(0x232325); }
QColor stage() { return rgb(0x1F1F21); }
QColor cell() { return rgb(0x262628); }
QColor cellSelected() { return rgb(0x3A3A3C); }
QColor line() { return rgb(0x333336); }
QColor control() { return rgb(0x48484A); }
QColor chipLine() { return rgb(0x3A3A3C); }
QColor text() { return rgb(0xF2F2F7); }
QColor text2() { return rgb(0xD1D1D6); }
QColor text3() { return rgb(0xA1A1A6); }
QColor quiet() { return rgb(0x8E8E93); }
QColor tagTrack() { return rgb(0x333336); }
}  // namespace Theme
