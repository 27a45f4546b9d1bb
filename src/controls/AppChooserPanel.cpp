/*
 * Lists the applications from EditorApps::all() as rows that carry their .desktop path, and lets
 * the user filter and pick one. Typing runs narrow(), which hides rows instead of removing them,
 * so the current row may be a hidden one and is tested for that wherever it counts. The caller
 * runs the dialog and passes its result to choice(), which reads the path from the current row.
 */
#include "controls/AppChooserPanel.h"
#include "controls/EditorApps.h"
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int pathRole = Qt::UserRole;
}

AppChooserPanel::AppChooserPanel(const QString& message, QWidget* parent)
    : QDialog(parent), filter_(new QLineEdit), list_(new QListWidget), use_(new QPushButton(QStringLiteral("Use This App"))) {
    setWindowTitle(QStringLiteral("Choose an App"));
    auto* layout = new QVBoxLayout(this);
    if (!message.isEmpty()) {
        auto* said = new QLabel(message);
        said->setTextFormat(Qt::PlainText);
        said->setWordWrap(true);
        layout->addWidget(said);
    }
    filter_->setPlaceholderText(QStringLiteral("Search"));
    filter_->setClearButtonEnabled(true);
    layout->addWidget(filter_);
    list_->setIconSize(QSize(24, 24));
    list_->setUniformItemSizes(true);
    // An application without an icon keeps its name in line with the others.
    QPixmap blank(list_->iconSize());
    blank.fill(Qt::transparent);
    for (const DesktopApp& app : EditorApps::all()) {
        const QIcon icon = EditorApps::icon(app);
        // Giving list_ as the parent appends the row and makes the list its owner.
        auto* row = new QListWidgetItem(icon.isNull() ? QIcon(blank) : icon,
                                        app.name, list_);
        row->setData(pathRole, app.path);
        row->setToolTip(app.path);
    }
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QDialogButtonBox::Cancel);
    buttons->addButton(use_, QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    use_->setDefault(true);  // once in the dialog, which then takes it as its default
    use_->setEnabled(false);

    connect(filter_, &QLineEdit::textChanged, this, &AppChooserPanel::narrow);
    // Moving through the list switches the button here; narrow() does it for changes of the
    // filter.
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) { use_->setEnabled(current && !current->isHidden()); });
    // A double click or Return on a row accepts without going through the button.
    connect(list_, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(440, 520);
}

void AppChooserPanel::narrow(const QString& text) {
    QListWidgetItem* firstShown = nullptr;
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* row = list_->item(i);
        // An empty or blank filter is contained in every name and so brings all rows back.
        row->setHidden(!row->text().contains(text.trimmed(), Qt::CaseInsensitive));
        if (!row->isHidden() && !firstShown) firstShown = row;
    }
    // The selection follows what is left, so Return takes the one shown.
    if (!list_->currentItem() || list_->currentItem()->isHidden()) list_->setCurrentItem(firstShown);
    // No signal comes when the current row stays the same, so the button is set here as well.
    use_->setEnabled(list_->currentItem() && !list_->currentItem()->isHidden());
}

std::optional<QString> AppChooserPanel::choice(int result) const {
    const QListWidgetItem* row = list_->currentItem();
    // The row stays current after Cancel, hence the test of the result as well as of the row.
    if (result != QDialog::Accepted || !row || row->isHidden()) return std::nullopt;
    return row->data(pathRole).toString();
}
