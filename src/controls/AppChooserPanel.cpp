#include "controls/AppChooserPanel.h"
#include "controls/FilePanelLook.h"
#include "controls/PanelRows.h"
#include "platform/DesktopApps.h"
#include <QFileInfo>

AppChooserPanel::AppChooserPanel(const QString& message, QWidget* parent)
    : QFileDialog(parent, message, QStringLiteral("/usr/share/applications"),
                  QStringLiteral("Applications (*.desktop)")) {
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, QStringLiteral("Use This App"));
    if (!message.isEmpty()) PanelRows::addMessage(this, message);
    FilePanelLook::apply(this);
    // Applications live in one folder; the desktop's places lead away from it.
    FilePanelLook::hidePlaces(this);
}

std::optional<QString> AppChooserPanel::choice(int result) const {
    const QStringList chosen = selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty()) return std::nullopt;
    const QString path = chosen.first();
    if (!DesktopApps::fromFile(path) || QFileInfo(path).fileName() == DesktopApps::ownFileName()) return std::nullopt;
    return path;
}
