/*
 * Lays out the screen before an import and keeps it in step with an ImportWindowState it only
 * reads. The constructor builds both panes, fills every part once from the state, then ties each
 * change signal of the state to the show methods that redraw what depends on it. The user's
 * choices travel the other way, as signals, and show up here once the state has changed and
 * reports it. Destination and check rows are thrown away and made anew on each change, while the
 * other widgets live as long as the screen and only get new values.
 */
#include "importwindow/ReadyScreen.h"
#include "controls/FillView.h"
#include "controls/FlatButton.h"
#include "controls/OneLineLabel.h"
#include "controls/OverlayScrollBar.h"
#include "controls/SegmentedControl.h"
#include "controls/Spinner.h"
#include "controls/Symbols.h"
#include "controls/UiFont.h"
#include "import/SourceWords.h"
#include "importwindow/CardGrid.h"
#include "importwindow/DrivePaths.h"
#include "importwindow/GridSections.h"
#include "importwindow/ImportWindowState.h"
#include "importwindow/ScreenParts.h"
#include "importwindow/SignalColours.h"
#include "library/ByteCount.h"
#include "library/Palette.h"
#include "platform/Volumes.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>

using ScreenParts::oneLine;

namespace {
// With the 28 wide step circle and the 16 beside it this fills the left pane exactly: 560 less two
// margins of 40 is 480, and 28 + 16 + 436 is 480. Change one of these and the others have to
// follow.
constexpr int boxWidth = 436;  // the source box, the destinations box and the folder group
// 436 less the padding of 14 on both sides, the figure buildLeft passes for the box around the
// destinations.
constexpr int rowWidth = 408;  // a destination row: the box less its padding

// The numbered circle of a step and the thin line that joins it to the next step's.
class StepMark : public QWidget {
public:
    // The width is fixed but the height expands, so the mark grows as tall as the step beside it
    // and the joining line can span all of it.
    StepMark(int number, bool last) : number_(number), last_(last) {
        setFixedWidth(28);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::control(), 1));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen's width, so the outline of 1 falls wholly inside the 28 by 28
        // square and is not cut off at the widget's edge.
        p.drawEllipse(QRectF(0.5, 0.5, 27, 27));
        p.setFont(UiFont::font(13, QFont::DemiBold));
        p.setPen(Theme::text2());
        p.drawText(QRect(0, 0, 28, 28), Qt::AlignCenter, QString::number(number_));
        // The line leaves 6 free below the circle and 6 at the bottom of the row: in a row 100
        // high it runs from 34 to 94. A row of 40 or less has no room for it, and the height would
        // come out zero or negative.
        if (!last_ && height() > 28 + 12) p.fillRect(QRectF(13.5, 28 + 6, 1, height() - 28 - 12), Theme::line());
    }

private:
    int number_;
    bool last_;
};

// One step: the mark on the left, the heading and the content in a column on the right. The caller
// stacks the rows without spacing, so that one mark's line leads to the next circle.
QWidget* stepRow(int number, const QString& title, QWidget* content, bool last) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(16);
    h->addWidget(new StepMark(number, last));
    auto* v = new QVBoxLayout;
    // The gap between steps is a margin inside the row and not spacing between rows. The mark
    // covers the row's full height, so its line also bridges these 20; the last step has nothing
    // to lead to and needs no gap.
    v->setContentsMargins(0, 0, 0, last ? 0 : 20);
    v->setSpacing(10);
    OneLineLabel* heading = oneLine(title, 12.5, Theme::text3(), QFont::DemiBold);
    heading->setFixedHeight(28);  // centred on the circle
    v->addWidget(heading);
    v->addWidget(content, 0, Qt::AlignLeft);
    h->addLayout(v, 1);
    return row;
}

// Hands the widget back so that the call can sit inside the one that adds it to a layout.
QWidget* fixedWidth(QWidget* w, int width) {
    w->setFixedWidth(width);
    return w;
}

// A check's symbol and colours by its level.
struct CheckLook {
    QString symbol;
    QColor symbolColour, textColour;
};
// The switch names every level and has no default, which lets the compiler warn when a level is
// added to ReadyChecks without a look here.
CheckLook lookOf(ReadyChecks::Level level) {
    switch (level) {
    case ReadyChecks::ok: return {QStringLiteral("check"), SignalColours::okGreen(), Theme::text2()};
    case ReadyChecks::warn: return {QStringLiteral("warning"), SignalColours::warnAmber(), Theme::text2()};
    case ReadyChecks::problem: return {QStringLiteral("problem"), SignalColours::badRed(), Theme::text()};
    case ReadyChecks::neutral: return {QStringLiteral("card"), Theme::text3(), Theme::text2()};
    }
    // Reached only by a value outside the enum, which then shows as a problem and not as something
    // harmless.
    return {QStringLiteral("problem"), SignalColours::badRed(), Theme::text2()};
}

// Qt reports the main key as Key_Return and the keypad's as Key_Enter; both count the same on this
// screen.
bool isReturn(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }
}  // namespace

// The state is held by reference and must outlive the screen. Both panes have to be built before
// the first show call, because these methods reach across them: showSource also writes the right
// pane's heading and reading text, and showChecks its footer.
ReadyScreen::ReadyScreen(const ImportWindowState& state) : state_(state) {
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
            // The shortcut does not go through the button, so it has to ask for itself whether
            // Import is available. Without this test Return would ask for an import that the
            // checks have blocked.
            if (importButton_->isEnabled()) Q_EMIT importAsked();
        });
    }
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &ReadyScreen::cancelAsked);

    // The state's signals tell of changes only, so what it holds already is shown once by hand.
    showSource();
    showDestinations();
    showFolderText();
    showOptions();
    showChecks();
    showContents();
    // A new source also brings the options up to date, since whether there is something to eject
    // is asked of the state again in showOptions.
    connect(&state_, &ImportWindowState::sourceChanged, this, [this] {
        showSource();
        showOptions();
        showContents();
    });
    // The source box is redrawn as well as the right pane, because its detail line carries the
    // camera and the number of files, which come from the scan.
    connect(&state_, &ImportWindowState::contentsChanged, this, [this] {
        showSource();
        showContents();
    });
    connect(&state_, &ImportWindowState::destinationsChanged, this, &ReadyScreen::showDestinations);
    connect(&state_, &ImportWindowState::folderTextChanged, this, &ReadyScreen::showFolderText);
    connect(&state_, &ImportWindowState::optionsChanged, this, &ReadyScreen::showOptions);
    connect(&state_, &ImportWindowState::checksChanged, this, &ReadyScreen::showChecks);
}

QWidget* ReadyScreen::buildLeft() {
    auto* left = new QWidget;
    left->setFixedWidth(560);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(40, 26, 40, 24);
    column->setSpacing(20);
    column->addWidget(oneLine(QStringLiteral("Import"), 28, Theme::text(), QFont::DemiBold));
    column->addSpacing(-4);  // 16 after the title

    // Step 1: where the photos come from.
    auto* sourceRow = new QHBoxLayout;
    sourceRow->setSpacing(14);
    sourceRow->addWidget(ScreenParts::iconTile(QStringLiteral("card"), 40, true));
    auto* names = new QVBoxLayout;
    names->setSpacing(3);
    sourceName_ = oneLine(QString(), 15, Theme::text(), QFont::DemiBold);
    sourceDetail_ = oneLine(QString(), 12.5, Theme::text3());
    for (OneLineLabel* l : {sourceName_, sourceDetail_}) {
        l->setShrinkable(true);
        names->addWidget(l);
    }
    sourceRow->addLayout(names, 1);
    sourceLock_ = new SymbolView(QStringLiteral("lock"), 13, Theme::text3());
    sourceLock_->setToolTip(QStringLiteral("Read only: Quillmoor never changes anything on the card"));
    sourceRow->addWidget(sourceLock_);
    FlatButton* change = ScreenParts::fixedButton(QStringLiteral("Change…"));
    connect(change, &FlatButton::clicked, this, [this, change] { Q_EMIT sourceMenuAsked(change); });
    sourceRow->addWidget(change);

    // Step 2: where they go.
    destinations_ = new QVBoxLayout;
    // Stays empty here; showDestinations puts in the two rows and the rule between them.
    destinations_->setSpacing(12);

    // Step 3: the new folder's name.
    auto* folderGroup = new QWidget;
    auto* folderColumn = new QVBoxLayout(folderGroup);
    folderColumn->setContentsMargins(0, 0, 0, 0);
    folderColumn->setSpacing(7);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(12, 0, 12, 0);
    folderField_ = new QLineEdit;
    // The field has no frame and, below, a transparent base, so that folderBox_ around it supplies
    // the fill, the rounded border and the focus colour.
    folderField_->setFrame(false);
    folderField_->setFont(UiFont::font(14, QFont::Medium));
    folderField_->setPlaceholderText(QStringLiteral("Folder name, e.g. 2026-11-21 Greta & Olav"));
    folderField_->setAccessibleName(QStringLiteral("Folder name"));
    QPalette pal = folderField_->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Text, Theme::text());
    pal.setColor(QPalette::PlaceholderText, Theme::quiet());
    folderField_->setPalette(pal);
    // Brings the field's key and focus events to eventFilter, which keeps Return from importing
    // and recolours the box.
    folderField_->installEventFilter(this);
    // textEdited fires for the user's typing and not for setText, so showFolderText can fill the
    // field without the text being sent back as if it had been typed. textChanged would fire for
    // both.
    connect(folderField_, &QLineEdit::textEdited, this, &ReadyScreen::folderTyped);
    fieldRow->addWidget(folderField_);
    folderBox_ = new FillView(Theme::stage(), 8, Theme::control());
    folderBox_->setFixedHeight(38);
    folderBox_->setLayout(fieldRow);
    folderColumn->addWidget(folderBox_);
    folderHint_ = ScreenParts::label(QString(), 11.5, Theme::quiet());
    folderColumn->addWidget(folderHint_);

    auto* steps = new QVBoxLayout;
    steps->setSpacing(0);
    steps->addWidget(stepRow(1, QStringLiteral("From"), fixedWidth(ScreenParts::box(sourceRow, 14), boxWidth), false));
    steps->addWidget(stepRow(2, QStringLiteral("To"), fixedWidth(ScreenParts::box(destinations_, 14), boxWidth), false));
    steps->addWidget(stepRow(3, QStringLiteral("Folder"), fixedWidth(folderGroup, boxWidth), true));
    column->addLayout(steps);

    // Empty until showChecks fills it, and it can grow and shrink with each new outcome.
    checks_ = new QVBoxLayout;
    checks_->setSpacing(8);
    column->addLayout(checks_);

    auto* options = new QVBoxLayout;
    options->setSpacing(6);
    ejectBox_ = new QCheckBox(QStringLiteral("Eject the card when it’s done"));
    openBox_ = new QCheckBox(QStringLiteral("Open the photos in Quillmoor afterwards"));
    // Both boxes share one handler that sends both choices together, so a receiver gets the
    // complete pair whichever box was clicked.
    for (QCheckBox* b : {ejectBox_, openBox_}) {
        b->setFont(UiFont::font(13));
        // A box that shows on the dark pane; an unavailable one keeps the dimmed colours.
        QPalette boxPalette = b->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            boxPalette.setColor(group, QPalette::Base, Theme::control());
            boxPalette.setColor(group, QPalette::Text, Theme::text());
            boxPalette.setColor(group, QPalette::WindowText, Theme::text2());
        }
        b->setPalette(boxPalette);
        // A folder's box, off and unavailable, leaves the choice made for cards alone.
        connect(b, &QCheckBox::clicked, this, [this] {
            // With a folder as source the eject box shows off even if the state's choice is on.
            // Ticking the other box then sends that stored choice, on, and not the box's off,
            // which would overwrite it. The handler listens to clicked, which setChecked does not
            // emit, so showOptions cannot set it off.
            Q_EMIT optionsChosen(state_.canEject() ? ejectBox_->isChecked() : state_.eject(), openBox_->isChecked());
        });
        options->addWidget(b);
    }
    column->addLayout(options);
    // Takes up the height that the checks leave over, so the buttons stay at the bottom as rows
    // come and go.
    column->addStretch(1);
    column->addSpacing(-4);  // at least 16 above the buttons

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    FlatButton* cancel = ScreenParts::fixedButton(QStringLiteral("Cancel"));
    cancel->setFixedHeight(34);
    connect(cancel, &FlatButton::clicked, this, &ReadyScreen::cancelAsked);
    importButton_ = ScreenParts::fixedButton(QStringLiteral("Import"), true);
    importButton_->setFixedHeight(34);
    // Import starts unavailable, in the same faded look that showChecks gives it, until the first
    // outcome is shown.
    importButton_->setEnabled(false);
    importButton_->setOpacity(0.45);
    connect(importButton_, &FlatButton::clicked, this, &ReadyScreen::importAsked);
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

    auto* header = new QWidget;
    header->setFixedHeight(66);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(22, 0, 18, 0);
    headerRow->setSpacing(12);
    auto* heading = new QVBoxLayout;
    heading->setSpacing(3);
    contentsHeading_ = oneLine(QStringLiteral("On the card"), 15, Theme::text(), QFont::DemiBold);
    heading->addWidget(contentsHeading_);
    onCardDetail_ = oneLine(QString(), 11.5, Theme::text3());
    heading->addWidget(onCardDetail_);
    headerRow->addLayout(heading, 1);
    // The chosen segment's index goes unchanged to GridSections::build, so the order of these
    // labels has to match the filter values there.
    filter_ = new SegmentedControl({QStringLiteral("All"), QStringLiteral("New"), QStringLiteral("Imported earlier")});
    filter_->setSelectedSegment(GridSections::all);
    filter_->setAccessibleName(QStringLiteral("Show"));
    // The filter belongs to the screen and not to the state: a change only regroups the plan at
    // hand and leaves the summary and the spinner alone.
    connect(filter_, &SegmentedControl::activated, this, [this] { rebuildSections(); });
    headerRow->addWidget(filter_);
    column->addWidget(header);
    column->addWidget(ScreenParts::rule(Qt::Horizontal));

    // The grid, and over it the note without a source or the spinner while reading.
    auto* middle = new QWidget;
    auto* stack = new QStackedLayout(middle);
    // StackAll keeps all the layers on show together, where the default would show just one. Which
    // of the overlays is seen is then settled by setVisible in showContents.
    stack->setStackingMode(QStackedLayout::StackAll);
    grid_ = new CardGrid;
    new OverlayScrollBar(grid_);
    auto* gridHolder = new QWidget;
    auto* gridMargin = new QVBoxLayout(gridHolder);
    gridMargin->setContentsMargins(0, 8, 0, 0);
    gridMargin->addWidget(grid_);
    scanning_ = new QWidget;
    auto* scanRow = new QHBoxLayout(scanning_);
    scanRow->setSpacing(10);
    scanRow->addStretch(1);
    spinner_ = new Spinner(16, Theme::text3());
    scanRow->addWidget(spinner_);
    scanningText_ = oneLine(QStringLiteral("Reading the card…"), 13, Theme::text3());
    scanRow->addWidget(scanningText_);
    scanRow->addStretch(1);
    emptyNote_ = ScreenParts::label(QStringLiteral("Put a card in and its photos show up here"), 13, Theme::text3());
    emptyNote_->setAlignment(Qt::AlignCenter);
    // The cast gives the list a single element type, as one pointer is a QWidget and the other a
    // QLabel.
    for (QWidget* over : {scanning_, static_cast<QWidget*>(emptyNote_)}) {
        // The overlays cover the whole grid area, so without this they would swallow clicks and
        // scrolling meant for the grid while visible.
        over->setAttribute(Qt::WA_TransparentForMouseEvents);
        stack->addWidget(over);
    }
    stack->addWidget(gridHolder);
    // Puts the grid beneath the note and the spinner, though it was added after them.
    gridHolder->lower();
    column->addWidget(middle, 1);

    column->addWidget(ScreenParts::rule(Qt::Horizontal));
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(22, 14, 22, 16);
    foot->setSpacing(10);
    footIcon_ = new SymbolView(QStringLiteral("copies"), 14, Theme::text3());
    foot->addWidget(footIcon_, 0, Qt::AlignTop);
    footer_ = ScreenParts::label(QString(), 12.5, Theme::text3(), QFont::Normal, true);
    foot->addWidget(footer_, 1);
    column->addLayout(foot);
    return right;
}

// Sees the folder field's events before the field does. Returning true ends an event here; the
// focus cases only recolour the box and then pass the event on, so the field still gets its cursor
// and selection handling.
bool ReadyScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched != folderField_) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Return belongs to the field, never to the window's Import shortcut.
        if (isReturn(static_cast<QKeyEvent*>(event))) {
            // Qt offers a key to the focused widget as a ShortcutOverride before it looks for
            // shortcuts. Accepting it makes the key come back as a plain KeyPress, handled in the
            // next case; otherwise finishing the folder name with Return could start the import.
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
        if (isReturn(static_cast<QKeyEvent*>(event))) {
            // The key stops here and does not reach the line edit, so this signal is what tells of
            // Return in the field.
            Q_EMIT folderReturned();
            return true;
        }
        break;
    case QEvent::FocusIn:
        folderBox_->border = Theme::text3();
        folderBox_->update();
        break;
    case QEvent::FocusOut:
        // The same colour the box was built with in buildLeft.
        folderBox_->border = Theme::control();
        folderBox_->update();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

QString ReadyScreen::footerText() const { return footer_->text(); }

// Typing has put the text in the state already: setting it again would move the cursor.
void ReadyScreen::showFolderText() {
    if (folderField_->text() != state_.folderText()) folderField_->setText(state_.folderText());
}

// The eject box is ticked only when the source can be ejected and the choice is on. The stored
// choice itself is not touched, so it shows again when a card comes back.
void ReadyScreen::showOptions() {
    ejectBox_->setEnabled(state_.canEject());
    ejectBox_->setChecked(state_.canEject() && state_.eject());
    openBox_->setChecked(state_.openAfter());
}

void ReadyScreen::showSource() {
    const auto& source = state_.source();
    sourceLock_->setVisible(source && source->isCard);
    // Everything below reads the source, so the case without one ends here with its own two lines.
    if (!source) {
        sourceName_->setText(QStringLiteral("No card found"));
        sourceDetail_->setText(QStringLiteral("Put a card in, or choose a folder"));
        return;
    }
    sourceName_->setText(state_.sourceTitle());
    contentsHeading_->setText(SourceWords::headingOn(*source));
    scanningText_->setText(QStringLiteral("Reading %1…").arg(SourceWords::the(*source)));
    // Only what is known goes in, so the join leaves no stray dots. A card with one file and no
    // camera known reads "1 file · read only"; a folder ends with its path instead.
    QStringList parts;
    if (state_.camera()) parts << *state_.camera();
    if (state_.scan()) {
        const auto n = state_.scan()->files.size();
        parts << QString::number(n) + (n == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
    }
    parts << (source->isCard ? QStringLiteral("read only") : DrivePaths::friendlyPath(source->root));
    sourceDetail_->setText(parts.join(QStringLiteral(" · ")));
}

// A row for a folder that has been chosen. It is not updated later: a new path or drive state
// shows when showDestinations builds the row again.
QWidget* ReadyScreen::destinationRow(const QString& path, bool isBackup) {
    auto* row = new QWidget;
    row->setFixedWidth(rowWidth);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    // Asked once, as the row is built. A drive that is away keeps its row and its buttons, with
    // "Not connected" in place of the path; the tooltip still gives the full path.
    const bool connected = Volumes::driveConnected(path);
    h->addWidget(ScreenParts::iconTile(DrivePaths::isInternal(path) ? QStringLiteral("internal-drive")
                                                                    : QStringLiteral("external-drive"),
                                       32, false));
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(5);
    nameLine->addWidget(oneLine(DrivePaths::destinationDriveName(path), 14.5, Theme::text(), QFont::DemiBold));
    OneLineLabel* role = oneLine(QStringLiteral("· ") + (isBackup ? QStringLiteral("backup copy") : QStringLiteral("main copy")),
                                 12.5, Theme::quiet());
    role->setShrinkable(true);
    nameLine->addWidget(role, 1);
    text->addLayout(nameLine);
    // A long path loses its beginning, so the folder at its end, which tells one destination from
    // another, stays readable.
    OneLineLabel* where = connected ? oneLine(DrivePaths::friendlyPath(path), 12.5, Theme::text3(), QFont::Normal, Qt::ElideLeft)
                                    : oneLine(QStringLiteral("Not connected"), 12.5, SignalColours::badRed());
    where->setShrinkable(true);
    where->setMaximumWidth(230);
    where->setToolTip(path);
    text->addWidget(where);
    h->addLayout(text, 1);
    FlatButton* change = ScreenParts::fixedButton(QStringLiteral("Change…"));
    // Sends the same signals as the button in emptyRow, so choosing a folder for the first time
    // and changing it later take one route.
    connect(change, &FlatButton::clicked, this, [this, isBackup] {
        if (isBackup) Q_EMIT backupFolderAsked();
        else Q_EMIT mainFolderAsked();
    });
    h->addWidget(change);
    // Only the backup can be taken away; the main copy can be changed but has no remove button.
    if (isBackup) {
        auto* remove = new FlatButton(QStringLiteral("✕"), FlatButton::Style::square);
        remove->setAccessibilityName(QStringLiteral("Remove the backup copy"));
        remove->setToolTip(QStringLiteral("Remove the backup copy"));
        connect(remove, &FlatButton::clicked, this, &ReadyScreen::backupRemoved);
        h->addWidget(remove);
    }
    return row;
}

// Stands in for a destination not chosen yet, at the same width and with the same icon size as
// destinationRow, so the box keeps its shape when one replaces the other. An empty tag leaves out
// the dot as well.
QWidget* ReadyScreen::emptyRow(const QString& title, const QString& detail, const QString& button, bool isBackup,
                               const QString& tag) {
    auto* row = new QWidget;
    row->setFixedWidth(rowWidth);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(12);
    h->addWidget(ScreenParts::iconTile(QStringLiteral("plus"), 32, false));
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(5);
    titleLine->addWidget(oneLine(title, 14.5, Theme::text(), QFont::DemiBold));
    if (!tag.isEmpty()) titleLine->addWidget(oneLine(QStringLiteral("· ") + tag, 12.5, Theme::quiet()));
    titleLine->addStretch(1);
    text->addLayout(titleLine);
    OneLineLabel* detailLine = oneLine(detail, 12.5, Theme::text3(), QFont::Normal, Qt::ElideRight);
    detailLine->setShrinkable(true);
    text->addWidget(detailLine);
    h->addLayout(text, 1);
    FlatButton* choose = ScreenParts::fixedButton(button);
    connect(choose, &FlatButton::clicked, this, [this, isBackup] {
        if (isBackup) Q_EMIT backupFolderAsked();
        else Q_EMIT mainFolderAsked();
    });
    h->addWidget(choose);
    return row;
}

void ReadyScreen::showDestinations() {
    // The old rows go first, since the new ones are appended to the same layout and would
    // otherwise pile up below them.
    ScreenParts::clear(destinations_);
    const auto& main = state_.main();
    const auto& backup = state_.backup();
    if (main)
        destinations_->addWidget(destinationRow(*main, false));
    else
        destinations_->addWidget(emptyRow(QStringLiteral("Main copy"), QStringLiteral("Where the photos go"),
                                          QStringLiteral("Choose…"), false, QString()));
    destinations_->addWidget(fixedWidth(ScreenParts::rule(Qt::Horizontal), rowWidth));
    if (backup)
        destinations_->addWidget(destinationRow(*backup, true));
    else
        destinations_->addWidget(emptyRow(QStringLiteral("Backup copy"), QStringLiteral("Another drive, copied at the same time"),
                                          QStringLiteral("Add…"), true, QStringLiteral("optional")));
    // Three wordings: one place without a backup, two places on one drive, or both drives. The
    // main path is tested before it is read, because a backup can be set while the main copy is
    // not; that case gets the last wording.
    QString hint = QStringLiteral("A folder with this name is made where the photos go.");
    if (backup)
        hint = main && onOneDrive(*main, *backup) ? QStringLiteral("A folder with this name is made in both places on one drive.")
                                                  : QStringLiteral("A folder with this name is made on both drives.");
    folderHint_->setText(hint);
}

// Rows, button and footer all come from the same outcome, so the screen cannot show a blocking row
// beside a button from an earlier check.
void ReadyScreen::showChecks() {
    ScreenParts::clear(checks_);
    const ReadyChecks::Outcome& checks = state_.checks();
    for (const ReadyChecks::Row& r : checks.rows) {
        const CheckLook look = lookOf(r.level);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        auto* mark = new SymbolView(look.symbol, 13, look.symbolColour);
        auto* markBox = new QVBoxLayout;
        markBox->setContentsMargins(0, 2, 0, 0);  // on the text's first line
        markBox->addWidget(mark);
        markBox->addStretch(1);
        row->addLayout(markBox);
        row->addWidget(ScreenParts::wrapping(r.text, 13.5, look.textColour, 410));
        row->addStretch(1);
        // Each row goes in as a nested layout and not as a widget, unlike the destinations, so the
        // clear at the top has to reach into sublayouts to remove the marks and texts.
        checks_->addLayout(row);
    }
    importButton_->setLabel(checks.buttonLabel);
    importButton_->setEnabled(checks.importEnabled);
    importButton_->setOpacity(checks.importEnabled ? 1.0 : 0.45);  // the whole button fades, not just its words
    footer_->setText(checks.footer);
    // Without a footer text the icon would stand alone at the foot of the pane.
    footIcon_->setVisible(!checks.footer.isEmpty());
}

void ReadyScreen::showContents() {
    const auto& plan = state_.plan();
    const auto& scan = state_.scan();
    if (scan && plan) {
        // The sum needs 64 bits: 200 files of 30 MB make 6 GB, more than a 32-bit number can hold.
        std::int64_t bytes = 0;
        for (const SourceFile& f : scan->files) bytes += f.size;
        onCardDetail_->setText(QString::number(scan->files.size()) + QStringLiteral(" photos and clips · ") + ByteCount::file(bytes));
    } else {
        onCardDetail_->setText(QString());
    }
    // Hidden when empty, so that the heading does not share its place with a blank line.
    onCardDetail_->setVisible(!onCardDetail_->text().isEmpty());
    emptyNote_->setVisible(!state_.source());
    // Reading is asked separately from the source, as a source can be set while its contents are
    // still unknown. The spinner is stopped as well as hidden when reading ends.
    const bool reading = state_.reading();
    scanning_->setVisible(reading);
    reading ? spinner_->start() : spinner_->stop();
    // Runs in every case, also without a plan, so the photos of a source that has gone do not stay
    // in the grid.
    rebuildSections();
}

// Groups the plan by the filter as it stands now; a change of source does not reset the filter.
// Without a plan the grid gets an empty list, which clears it.
void ReadyScreen::rebuildSections() {
    const auto& plan = state_.plan();
    grid_->showSections(plan, plan ? GridSections::build(*plan, filter_->selectedSegment()) : std::vector<GridSections::GridSection>{});
}
