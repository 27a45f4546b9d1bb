/*
 * A folder chooser for copying or moving photos, built on Qt's own file dialog with a message row
 * and a checksum box added.
 */
#include "browser/DestinationPanel.h"
#include "controls/FolderChooser.h"
#include "controls/PanelRows.h"
#include <QCheckBox>
#include <QFileInfo>

DestinationPanel::DestinationPanel(bool move, int count, const std::optional<QString>& start, bool verify,
                                   QWidget* parent, bool homeInLocations)
    : QFileDialog(parent),
      verify_(new QCheckBox(QStringLiteral("Verify every file after copying (checksum)"))) {
    // Set before the other properties, as Qt asks; a native dialog would have no Qt layout to take
    // the extra rows.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, move ? QStringLiteral("Move Here") : QStringLiteral("Copy Here"));
    const QString text = message(move, count);
    setWindowTitle(text);
    // A start folder that no longer exists is passed over, leaving the dialog's default directory.
    if (start && QFileInfo(*start).isDir()) setDirectory(*start);
    verify_->setChecked(verify);
    PanelRows::addMessage(this, text);
    PanelRows::addWidget(this, verify_);

    places_ = FolderChooser::dress(this, homeInLocations);
}

// Only a count of 1 takes the singular: "Move 1 photo to…", but "Copy 0 photos to…".
QString DestinationPanel::message(bool move, int count) {
    return (move ? QStringLiteral("Move ") : QStringLiteral("Copy ")) + QString::number(count) +
           (count == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")) +
           QStringLiteral(" to…  (their .xmp tag files go with them)");
}
