#include "importwindow/ReadyScreen.h"
#include "controls/FillView.h"
#include "controls/FlatButton.h"
#include "controls/UiFont.h"
#include "importwindow/DrivePaths.h"
#include "importwindow/ImportWindowController.h"
#include "importwindow/ScreenParts.h"
#include "importwindow/SignalColours.h"
#include "library/ByteCount.h"
#include "library/Palette.h"
#include "platform/Volumes.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

using ScreenParts::label;

namespace {
FillView* box(QLayout* content, int padding) {
    auto* b = new FillView(Theme::cell(), 12, Theme::line());
    content->setContentsMargins(padding, padding, padding, padding);
    b->setLayout(content);
    return b;
}

QWidget* step(int number, const QString& title, QWidget* content) {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    v->addWidget(label(QString::number(number) + QStringLiteral("   ") + title, 12.5, Theme::text3(), QFont::DemiBold));
    v->addWidget(content);
    return w;
}

bool isReturn(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }
}  // namespace

ReadyScreen::ReadyScreen(ImportWindowController& controller) : c_(controller) {
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildLeft());
    root->addWidget(ScreenParts::rule(Qt::Vertical));
    root->addWidget(buildRight(), 1);

    // Window-wide keys of this screen only: a hidden screen's shortcuts do not fire.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            if (importButton_->isEnabled()) c_.startImport();
        });
    }
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] { c_.cancel(); });
}

QWidget* ReadyScreen::buildLeft() {
    auto* left = new QWidget;
    left->setFixedWidth(560);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(40, 26, 40, 24);
    column->setSpacing(20);
    column->addWidget(label(QStringLiteral("Import"), 28, Theme::text(), QFont::DemiBold));

    auto* sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(14);
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    sourceName_ = label(QString(), 16, Theme::text(), QFont::DemiBold);
    sourceDetail_ = label(QString(), 12.5, Theme::text3());
    names->addWidget(sourceName_);
    names->addWidget(sourceDetail_);
    sourceRow->addLayout(names, 1);
    sourceLock_ = label(QStringLiteral("Read only"), 11.5, Theme::text3());
    sourceLock_->setToolTip(QStringLiteral("Read only: Quillmoor never changes anything on the card"));
    sourceRow->addWidget(sourceLock_);
    auto* change = new FlatButton(QStringLiteral("Change…"));
    connect(change, &FlatButton::clicked, this, [this, change] { c_.chooseSource(change); });
    sourceRow->addWidget(change);
    column->addWidget(step(1, QStringLiteral("From"), box(sourceRow, 14)));

    destinations_ = new QVBoxLayout;
    destinations_->setSpacing(12);
    column->addWidget(step(2, QStringLiteral("To"), box(destinations_, 14)));

    auto* folderGroup = new QWidget;
    auto* folderColumn = new QVBoxLayout(folderGroup);
    folderColumn->setContentsMargins(0, 0, 0, 0);
    folderColumn->setSpacing(7);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(12, 0, 12, 0);
    folderField_ = new QLineEdit;
    folderField_->setFrame(false);
    folderField_->setFont(UiFont::font(14, QFont::Medium));
    folderField_->setPlaceholderText(QStringLiteral("Folder name, e.g. 2026-11-21 Greta & Olav"));
    folderField_->setAccessibleName(QStringLiteral("Folder name"));
    QPalette pal = folderField_->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Theme::text());
    pal.setColor(QPalette::PlaceholderText, Theme::quiet());
    folderField_->setPalette(pal);
    folderField_->installEventFilter(this);
    connect(folderField_, &QLineEdit::textEdited, this, [this] { c_.folderEdited(); });
    fieldRow->addWidget(folderField_);
    folderBox_ = new FillView(Theme::stage(), 8, Theme::control());
    folderBox_->setFixedHeight(38);
    folderBox_->setLayout(fieldRow);
    folderColumn->addWidget(folderBox_);
    folderHint_ = label(QString(), 11.5, Theme::quiet());
    folderColumn->addWidget(folderHint_);
    column->addWidget(step(3, QStringLiteral("Folder"), folderGroup));

    checks_ = new QVBoxLayout;
    checks_->setSpacing(8);
    column->addLayout(checks_);

    auto* options = new QVBoxLayout;
    options->setSpacing(6);
    ejectBox_ = new QCheckBox(QStringLiteral("Eject the card when it’s done"));
    openBox_ = new QCheckBox(QStringLiteral("Open the photos in Quillmoor afterwards"));
    for (QCheckBox* b : {ejectBox_, openBox_}) {
        QPalette boxPalette = b->palette();
        boxPalette.setColor(QPalette::Base, Theme::control());  // a box that shows on the dark pane
        boxPalette.setColor(QPalette::Text, Theme::text());
        b->setPalette(boxPalette);
        connect(b, &QCheckBox::clicked, this, [this] { c_.optionChanged(); });
        options->addWidget(b);
    }
    column->addLayout(options);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new FlatButton(QStringLiteral("Cancel"));
    cancel->setFixedHeight(34);
    connect(cancel, &FlatButton::clicked, this, [this] { c_.cancel(); });
    importButton_ = new FlatButton(QStringLiteral("Import"), FlatButton::Style::primary);
    importButton_->setFixedHeight(34);
    importButton_->setEnabled(false);
    connect(importButton_, &FlatButton::clicked, this, [this] { c_.startImport(); });
    buttons->addWidget(cancel);
    buttons->addWidget(importButton_);
    column->addLayout(buttons);
    return left;
}

QWidget* ReadyScreen::buildRight() {
    auto* right = new FillView(Theme::sidebar(), 0);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QVBoxLayout;
    header->setContentsMargins(22, 14, 18, 14);
    header->setSpacing(3);
    header->addWidget(label(QStringLiteral("On the card"), 15, Theme::text(), QFont::DemiBold));
    onCardDetail_ = label(QString(), 11.5, Theme::text3());
    header->addWidget(onCardDetail_);
    column->addLayout(header);
    column->addWidget(ScreenParts::rule(Qt::Horizontal));
    contents_ = label(QString(), 13, Theme::text3(), QFont::Normal, true);
    contents_->setAlignment(Qt::AlignCenter);
    column->addWidget(contents_, 1);
    column->addWidget(ScreenParts::rule(Qt::Horizontal));
    footer_ = label(QString(), 12.5, Theme::text3(), QFont::Normal, true);
    footer_->setContentsMargins(22, 14, 22, 16);
    column->addWidget(footer_);
    return right;
}

bool ReadyScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched != folderField_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Return belongs to the field, never to the window's Import shortcut.
        if (isReturn(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (isReturn(static_cast<QKeyEvent*>(event))) {
            c_.folderReturn();
            return true;
        }
        break;
    case QEvent::FocusIn:
        folderBox_->border = Theme::text3();
        folderBox_->update();
        break;
    case QEvent::FocusOut:
        folderBox_->border = Theme::control();
        folderBox_->update();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

QString ReadyScreen::folderText() const { return folderField_->text(); }
void ReadyScreen::setFolderText(const QString& text) { folderField_->setText(text); }
bool ReadyScreen::ejectTicked() const { return ejectBox_->isChecked(); }
bool ReadyScreen::openTicked() const { return openBox_->isChecked(); }

void ReadyScreen::setOptions(bool eject, bool open) {
    ejectBox_->setChecked(eject);
    openBox_->setChecked(open);
}

void ReadyScreen::refreshSource() {
    const auto& source = c_.source();
    sourceLock_->setVisible(source && source->isCard);
    if (!source) {
        sourceName_->setText(QStringLiteral("No card found"));
        sourceDetail_->setText(QStringLiteral("Put a card in, or choose a folder"));
        return;
    }
    sourceName_->setText(source->name);
    QStringList parts;
    if (c_.camera()) parts << *c_.camera();
    if (c_.scan()) {
        const auto n = c_.scan()->files.size();
        parts << QString::number(n) + (n == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
    }
    parts << (source->isCard ? QStringLiteral("read only") : DrivePaths::friendlyPath(source->root));
    sourceDetail_->setText(parts.join(QStringLiteral(" · ")));
}

QWidget* ReadyScreen::destinationRow(const QString& title, const QString& tag, QLabel* detail, const QString& button,
                                     bool isBackup, bool removable) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(5);
    titleLine->addWidget(label(title, 14.5, Theme::text(), QFont::DemiBold));
    if (!tag.isEmpty()) titleLine->addWidget(label(QStringLiteral("· ") + tag, 12.5, Theme::quiet()));
    titleLine->addStretch(1);
    text->addLayout(titleLine);
    text->addWidget(detail);
    h->addLayout(text, 1);
    auto* choose = new FlatButton(button);
    connect(choose, &FlatButton::clicked, this, [this, isBackup] { isBackup ? c_.chooseBackup() : c_.chooseMain(); });
    h->addWidget(choose);
    if (removable) {
        auto* remove = new FlatButton(QStringLiteral("✕"), FlatButton::Style::square);
        remove->setAccessibilityName(QStringLiteral("Remove the backup copy"));
        remove->setToolTip(QStringLiteral("Remove the backup copy"));
        connect(remove, &FlatButton::clicked, this, [this] { c_.removeBackup(); });
        h->addWidget(remove);
    }
    return row;
}

QWidget* ReadyScreen::chosenRow(const QString& path, bool isBackup) {
    QLabel* where = Volumes::driveConnected(path) ? label(DrivePaths::friendlyPath(path), 12.5, Theme::text3())
                                                  : label(QStringLiteral("Not connected"), 12.5, SignalColours::badRed());
    where->setToolTip(path);
    return destinationRow(DrivePaths::destinationDriveName(path), isBackup ? QStringLiteral("backup copy") : QStringLiteral("main copy"),
                          where, QStringLiteral("Change…"), isBackup, isBackup);
}

void ReadyScreen::refreshDestinations() {
    ScreenParts::clear(destinations_);
    if (const auto& main = c_.main())
        destinations_->addWidget(chosenRow(*main, false));
    else
        destinations_->addWidget(destinationRow(QStringLiteral("Main copy"), QString(), label(QStringLiteral("Where the photos go"), 12.5, Theme::text3()),
                                                QStringLiteral("Choose…"), false, false));
    destinations_->addWidget(ScreenParts::rule(Qt::Horizontal));
    if (const auto& backup = c_.backup())
        destinations_->addWidget(chosenRow(*backup, true));
    else
        destinations_->addWidget(destinationRow(QStringLiteral("Backup copy"), QStringLiteral("optional"),
                                                label(QStringLiteral("Another drive, copied at the same time"), 12.5, Theme::text3()),
                                                QStringLiteral("Add…"), true, false));
    folderHint_->setText(c_.backup() ? QStringLiteral("A folder with this name is made on both drives.")
                                     : QStringLiteral("A folder with this name is made where the photos go."));
}

void ReadyScreen::refreshChecks() {
    ScreenParts::clear(checks_);
    const ReadyChecks::Outcome& checks = c_.checks();
    for (const ReadyChecks::Row& r : checks.rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        const auto [symbol, colour] = [&]() -> std::pair<QString, QColor> {
            switch (r.level) {
            case ReadyChecks::ok: return {QStringLiteral("✓"), SignalColours::okGreen()};
            case ReadyChecks::warn: return {QStringLiteral("⚠"), SignalColours::warnAmber()};
            case ReadyChecks::neutral: return {QStringLiteral("•"), Theme::text3()};
            default: return {QStringLiteral("✕"), SignalColours::badRed()};
            }
        }();
        QLabel* mark = label(symbol, 13, colour, QFont::DemiBold);
        mark->setFixedWidth(16);
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(label(r.text, 13.5, r.level == ReadyChecks::problem ? Theme::text() : Theme::text2(),
                             QFont::Normal, true), 1);
        checks_->addLayout(row);
    }
    importButton_->setLabel(checks.buttonLabel);
    importButton_->setEnabled(checks.importEnabled);
    footer_->setText(checks.footer);
    footer_->setVisible(!checks.footer.isEmpty());
}

void ReadyScreen::refreshContents() {
    const auto& plan = c_.plan();
    const auto& scan = c_.scan();
    if (scan && plan) {
        std::int64_t bytes = 0;
        for (const SourceFile& f : scan->files) bytes += f.size;
        onCardDetail_->setText(QString::number(scan->files.size()) + QStringLiteral(" photos and clips · ") + ByteCount::file(bytes));
    } else {
        onCardDetail_->setText(QString());
    }
    onCardDetail_->setVisible(!onCardDetail_->text().isEmpty());
    if (!c_.source()) contents_->setText(QStringLiteral("Put a card in and its photos show up here"));
    else if (c_.scanning()) contents_->setText(QStringLiteral("Reading the card…"));
    else if (plan)
        contents_->setText(QStringLiteral("%1 new · %2 imported earlier")
                               .arg(plan->newIndices().size())
                               .arg(plan->doneIndices().size()));
    else contents_->setText(QString());
}
