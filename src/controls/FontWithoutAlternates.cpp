#include "controls/FontWithoutAlternates.h"
#include "controls/SfntTables.h"
#include <QFont>
#include <QFontDatabase>
#include <QRawFont>
#include <QSet>

namespace FontWithoutAlternates {
namespace {
// Every table a static OpenType or TrueType font may carry that drawing text uses.
const char* const tableTags[] = {"head", "hhea", "maxp", "OS/2", "hmtx", "cmap", "post", "CFF ", "glyf", "loca",
                                 "cvt ", "fpgm", "prep", "gasp", "GDEF", "GSUB", "GPOS", "kern", "BASE", "JSTF",
                                 "MATH", "vhea", "vmtx", "VORG", "COLR", "CPAL", "SVG ", "sbix", "CBDT", "CBLC",
                                 "EBDT", "EBLC", "EBSC", "hdmx", "LTSH", "VDMX", "meta"};

// One face as a font file of its own, named `copy`; empty when it has no contextual
// alternates or is variable.
QByteArray faceWithoutAlternates(const QRawFont& face, const QString& copy) {
    if (!face.fontTable("fvar").isEmpty()) return {};
    SfntTables::Tables tables;
    for (const char* tag : tableTags) {
        const QByteArray data = face.fontTable(tag);
        if (!data.isEmpty()) tables[QByteArray(tag)] = data;
    }
    auto gsub = tables.find("GSUB");
    if (gsub == tables.end() || !SfntTables::renameFeature(gsub->second, "calt", "calX")) return {};
    tables["name"] = SfntTables::nameTable(copy, face.styleName());
    return SfntTables::assemble(std::move(tables));
}
}  // namespace

std::optional<QString> make(const QString& family) {
    const QString copy = family + QStringLiteral(" Plain");
    QSet<QString> styles;
    for (QFont::Weight weight : {QFont::Normal, QFont::Medium, QFont::DemiBold, QFont::Bold}) {
        QFont font(family);
        font.setWeight(weight);
        const QRawFont face = QRawFont::fromFont(font);
        if (!face.isValid() || face.familyName() != family) return std::nullopt;
        if (styles.contains(face.styleName())) continue;  // the family has no face of its own there
        styles.insert(face.styleName());
        const QByteArray file = faceWithoutAlternates(face, copy);
        if (file.isEmpty() || QFontDatabase::addApplicationFontFromData(file) < 0) return std::nullopt;
    }
    if (!QFontDatabase::families().contains(copy)) return std::nullopt;
    return copy;
}

}  // namespace FontWithoutAlternates
