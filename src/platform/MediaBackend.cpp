/*
 * Names the Qt Multimedia backend in the environment; an empty QT_MEDIA_BACKEND counts as unset.
 */
#include "platform/MediaBackend.h"
#include <QByteArray>
#include <QtGlobal>

void MediaBackend::choose() {
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", QByteArray(name));
}
