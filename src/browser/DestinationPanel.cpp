#include "browser/DestinationPanel.h"
#include "browser/SidebarController.h"
#include "browser/SidebarView.h"
#include "controls/FilePanelLook.h"
#include "controls/PanelRows.h"
#include <QCheckBox>
#include <QFileInfo>

DestinationPanel::DestinationPanel(bool move, int count, const std::optional<QString>& start, bool verify,
                                   QWidget* parent, bool homeInLocations)
    : QFileDialog(parent),
      verify_(new QCheckBox(QStringLiteral("Verify every file after copying (checksum)"))),
      places_(new SidebarController(homeInLocations, this)) {
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, move ? QStringLiteral("Move Here") : QStringLiteral("Copy Here"));
    const QString text = message(move, count);
    setWindowTitle(text);
    if (start && QFileInfo(*start).isDir()) setDirectory(*start);
    verify_->setChecked(verify);
    PanelRows::addMessage(this, text);
    PanelRows::addWidget(this, verify_);

    FilePanelLook::apply(this);
    // Only folders are listed: a choice of file types says nothing.
    for (const char* row : {"fileTypeLabel", "fileTypeCombo"})
        if (auto* w = findChild<QWidget*>(QLatin1String(row))) w->hide();
    // The sidebar's places: a click opens the folder here; a folder opened here is shown
    // in them, as the browser's sidebar follows its folder.
    places_->outline->setContextMenuPolicy(Qt::NoContextMenu);
    places_->outline->setMinimumWidth(150);
    places_->onOpen = [this](const QString& folder) { setDirectory(folder); };
    if (FilePanelLook::setPlaces(this, places_->outline)) {
        connect(this, &QFileDialog::directoryEntered, places_, [this](const QString& folder) { places_->reveal(folder); });
        places_->reveal(directory().absolutePath());
    }
}

QString DestinationPanel::message(bool move, int count) {
    return (move ? QStringLiteral("Move ") : QStringLiteral("Copy ")) + QString::number(count) +
           (count == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")) +
           QStringLiteral(" to…  (their .xmp tag files go with them)");
}
