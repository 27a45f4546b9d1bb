#pragma once
#include "library/VolumeTitles.h"
#include <QFontMetrics>
#include <QString>

// A volume's title fitted into a narrow row without losing what tells it from the others
// of its name. Whole when it fits; else the mount point gives way from its start (where
// mount points are alike), then the name in its middle, and the telling end of the detail
// stays whole while there is room for it at all. A title without detail is cut at its end.
namespace VolumeTitleFit {
QString fitted(const VolumeTitles::Title& title, const QFontMetrics& metrics, int width);
}
