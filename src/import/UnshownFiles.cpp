/*
 * Counts a plan's new files whose extension is neither a known media format nor xmp, and collects
 * those extensions.
 */
#include "import/UnshownFiles.h"
#include "formats/FileNames.h"
#include "formats/MediaKind.h"

namespace UnshownFiles {
Summary of(const ImportPlan& plan) {
    Summary out;
    for (const int i : plan.newIndices()) {
        const QString ext = FileNames::extension(plan.files[size_t(i)].name());
        if (Formats::kind(ext) || ext.compare(QLatin1String("xmp"), Qt::CaseInsensitive) == 0) continue;
        ++out.count;
        // Compared in upper case, so "dat" and "DAT" make one entry.
        if (!ext.isEmpty() && !out.extensions.contains(ext.toUpper())) out.extensions << ext.toUpper();
    }
    out.extensions.sort();
    return out;
}
}  // namespace UnshownFiles
