#include "browser/DestinationPanel.h"
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

DestinationPanel::DestinationPanel(bool move, int count, const std::optional<QString>& start, bool verify,
                                   QWidget* parent)
    : QFileDialog(parent), verify_(new QCheckBox(QStringLiteral("Verify every file after copying (checksum)"))) {
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::Accept, move ? QStringLiteral("Move Here") : QStringLiteral("Copy Here"));
    const QString text = message(move, count);
    setWindowTitle(text);
    if (start && QFileInfo(*start).isDir()) setDirectory(*start);
    verify_->setChecked(verify);
    // Qt's own dialog lays itself out in a grid: the message and the box go in rows below it.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        auto* said = new QLabel(text);
        said->setTextFormat(Qt::PlainText);
        const int row = grid->rowCount();
        grid->addWidget(said, row, 0, 1, -1);
        grid->addWidget(verify_, row + 1, 0, 1, -1);
    }
}

QString DestinationPanel::message(bool move, int count) {
    return (move ? QStringLiteral("Move ") : QStringLiteral("Copy ")) + QString::number(count) +
           (count == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos")) +
           QStringLiteral(" to…  (their .xmp tag files go with them)");
}
