/*
 * Builds each interface font on a single family name, which family() works out on its first call
 * and then keeps for the life of the process.
 */
#include "controls/UiFont.h"
#include "controls/FontWithoutAlternates.h"
#include <QFontDatabase>
#include <QStringList>

namespace UiFont {
namespace {
QString installedFamily() {
    const QStringList families = QFontDatabase::families();
    for (const char* name : {"Inter", "Inter Variable"})
        if (families.contains(QLatin1String(name))) return QString::fromLatin1(name);
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}
}  // namespace

QString family() {
    // The first call needs a running QGuiApplication, since it queries QFontDatabase; when make
    // gives no value, the installed family is used as it is.
    static const QString chosen = [] {
        const QString installed = installedFamily();
        return FontWithoutAlternates::make(installed).value_or(installed);
    }();
    return chosen;
}

QFont font(double pixels, QFont::Weight weight) {
    QFont f(family());
    // Point sizes keep the fraction; at the logical 96 dpi one pixel is 0.75 point.
    f.setPointSizeF(pixels * 0.75);
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

}  // namespace UiFont
