/*
 * Runs the rename dialog around one plan made from its two text fields. An edit, a token click or
 * the Rename action leads to replan(), which makes plan_ anew and then refreshes the count, the
 * problem line, the button and the table. The table's model holds a pointer to plan_ and no copy,
 * so it has to be told after each new plan. build() must run before the first replan(), which
 * needs the Rename button and its opacity effect to exist.
 */
#include "browser/RenameSheet.h"
#include "controls/FillView.h"
#include "controls/FlatButton.h"
#include "controls/OneLineLabel.h"
#include "controls/UiFont.h"
#include "fileops/RenameTemplate.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include <QAbstractTableModel>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QColor problemRed(0xFF, 0x45, 0x3A);

struct Token {
    const char* title;
    const char* token;
};
// build() makes one chip per row, in this order. The title is what the chip reads and the token is
// the text that goes into the name field.
constexpr Token tokenChoices[] = {
    {"Original name", "{filenamebase}"},
    {"Last 4 characters", "{filenamebase:-4}"},
    {"Sequence number", "{seq}"},
};

QLabel* label(const QString& text, double pixels, const QColor& colour, QFont::Weight weight = QFont::Normal) {
    auto* l = new OneLineLabel(text, pixels, colour);
    l->setFont(UiFont::font(pixels, weight));
    return l;
}

// Changes one role in a copy of the widget's own palette, so its other colours stay. The
// constructor uses it for the window background too.
void setTextColour(QWidget* w, QPalette::ColorRole role, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(role, colour);
    w->setPalette(pal);
}
// A field's text colour goes through its style sheet: a palette set beside a style sheet is
// replaced when the field is polished.
void setFieldColour(QLineEdit* edit, const QColor& colour) {
    // name() gives #rrggbb without alpha, so a translucent colour would come out opaque here.
    edit->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }").arg(colour.name()));
}
}  // namespace

// The preview: one row per photo, what it is called now and what it becomes.
class RenamePreviewModel : public QAbstractTableModel {
public:
    explicit RenamePreviewModel(QObject* parent) : QAbstractTableModel(parent) {}
    void show(const RenamePlan* plan) {
        // The sheet passes the same address every time, so it is the reset, not the pointer, that
        // makes the table read the new rows.
        beginResetModel();
        plan_ = plan;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override {
        // The table is flat: a valid parent is a cell, and cells have no children. Before the
        // first show() there is no plan and so no rows.
        return parent.isValid() || !plan_ ? 0 : int(plan_->entries.size());
    }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? QStringLiteral("Now") : QStringLiteral("Becomes");
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // replan() replaces the entries before the model is reset, so a row the view still
        // remembers is checked against the new size.
        if (!plan_ || index.row() >= int(plan_->entries.size())) return {};
        const RenamePlan::Entry& e = plan_->entries[size_t(index.row())];
        const bool now = index.column() == 0;
        switch (role) {
        case Qt::DisplayRole: return now ? e.item->name : e.newName;
        case Qt::ForegroundRole:
            if (now) return Theme::text3();
            // A problem comes before the test for an unchanged name: an entry that keeps its name
            // but has a problem is red, not quiet.
            if (e.problem) return problemRed;
            return e.newName == e.item->name ? Theme::quiet() : Theme::text();
        case Qt::ToolTipRole:
            if (!now && e.problem) return *e.problem;
            return {};
        default: return {};
        }
    }

private:
    const RenamePlan* plan_ = nullptr;
};

// CustomizeWindowHint drops the default title bar buttons and leaves just the title. The widgets
// are created here without a parent and get one from the layouts in build().
RenameSheet::RenameSheet(std::vector<PhotoRef> items, Done done, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      items_(std::move(items)),
      done_(std::move(done)),
      nameField_(new QLineEdit),
      seqField_(new QLineEdit),
      nameBox_(new FillView(Theme::stage(), 8, Theme::control())),
      seqBox_(new FillView(Theme::stage(), 8, Theme::control())),
      table_(new QTableView),
      model_(new RenamePreviewModel(this)),
      countLabel_(label(QString(), 12, Theme::text3(), QFont::DemiBold)),
      problemLabel_(new QLabel) {
    setWindowTitle(QStringLiteral("Rename"));
    setFixedSize(640, 560);
    setAutoFillBackground(true);
    setTextColour(this, QPalette::Window, Theme::bg());
    build();
    // A single photo starts from its own base name, several from the remembered template. Setting
    // the text does not plan by itself, hence the replan() at the end.
    nameField_->setText(items_.size() == 1 ? items_.front()->baseName() : Prefs::shared().renameTemplate());
    seqField_->setText(Prefs::shared().renameSequence());
    replan();
}

RenameSheet::~RenameSheet() = default;

QString RenameSheet::titleText(const std::vector<PhotoRef>& items) {
    if (items.size() == 1) return QStringLiteral("Rename “") + items.front()->name + QStringLiteral("”");
    return QStringLiteral("Rename ") + QString::number(items.size()) + QStringLiteral(" Photos");
}

QString RenameSheet::countText(int changing, int entries) {
    // The noun follows the total: 1 of 1 gives "1 photo", 3 of 3 gives "3 photos". When some names
    // stay the longer form is used, so 0 of 1 gives "0 of 1 photos change name".
    if (changing == entries)
        return QString::number(changing) + (entries == 1 ? QStringLiteral(" photo") : QStringLiteral(" photos"));
    return QString::number(changing) + QStringLiteral(" of ") + QString::number(entries) +
           QStringLiteral(" photos change name");
}

// Styles a line edit and lays it inside its box, which becomes its parent. The box draws the
// background and border, so the edit itself has neither.
QWidget* RenameSheet::field(QLineEdit* edit, FillView* box, const QString& placeholder, double size) {
    edit->setFont(UiFont::font(size, QFont::Medium));
    edit->setFrame(false);
    edit->setPlaceholderText(placeholder);
    setFieldColour(edit, Theme::text());
    setTextColour(edit, QPalette::PlaceholderText, Theme::quiet());
    edit->installEventFilter(this);  // the box's border shows where the typing goes
    // textEdited is not emitted by setText, so code that sets a field's text has to call replan()
    // itself.
    connect(edit, &QLineEdit::textEdited, this, [this] { replan(); });
    box->setFixedHeight(36);
    auto* inside = new QHBoxLayout(box);
    inside->setContentsMargins(12, 0, 12, 0);
    inside->addWidget(edit);
    return box;
}

void RenameSheet::build() {
    auto* title = label(titleText(items_), 17, Theme::text(), QFont::DemiBold);

    field(nameField_, nameBox_, QStringLiteral("e.g. ivy-marsh-1{filenamebase:-4}"), 14);
    nameField_->setAccessibleName(QStringLiteral("New name"));

    auto* tokenRow = new QHBoxLayout;
    tokenRow->setSpacing(8);
    tokenRow->addWidget(label(QStringLiteral("Add"), 12, Theme::text3()));
    for (const Token& t : tokenChoices) {
        auto* chip = new FlatButton(QString::fromUtf8(t.title), FlatButton::Style::chip);
        const QString token = QString::fromUtf8(t.token);
        chip->setToolTip(QStringLiteral("Adds ") + token);
        // Chips never take the focus, so a token goes in where the typing is.
        chip->setFocusPolicy(Qt::NoFocus);
        // The token is captured by copy because the click comes long after this turn of the loop
        // has ended.
        connect(chip, &QAbstractButton::clicked, this, [this, token] { insertToken(token); });
        tokenRow->addWidget(chip);
        tokens_.push_back(chip);
    }
    tokenRow->addStretch(1);

    field(seqField_, seqBox_, QStringLiteral("0001"), 13.5);
    seqField_->setAccessibleName(QStringLiteral("Sequence starts at"));
    seqBox_->setFixedWidth(110);
    auto* seqRow = new QHBoxLayout;
    seqRow->setSpacing(10);
    seqRow->addWidget(label(QStringLiteral("Sequence starts at"), 12.5, Theme::text2()));
    seqRow->addWidget(seqBox_);
    seqRow->addWidget(label(QStringLiteral("Letters in front stay: abc001, abc002…"), 11.5, Theme::quiet()));
    seqRow->addStretch(1);

    auto* help = new QLabel(QStringLiteral(
        "{filenamebase:-4} is the last 4 characters of the original name, {filenamebase:3} the first 3. "
        "Extensions stay as they are. A RAW and its JPEG get the same name, and their tag file goes with them."));
    help->setTextFormat(Qt::PlainText);
    help->setWordWrap(true);
    help->setFont(UiFont::font(11.5));
    setTextColour(help, QPalette::WindowText, Theme::quiet());

    table_->setModel(model_);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setShowGrid(false);
    // Cutting a long name in the middle keeps its extension in sight.
    table_->setTextElideMode(Qt::ElideMiddle);
    table_->setWordWrap(false);
    table_->setFont(UiFont::font(12.5));
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(24);
    // Both columns share the table's width, so no column needs the horizontal scroll bar that is
    // switched off below.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One arg() call with three values fills the places in a single pass: %1 is the background of
    // table and header, %2 the border lines and %3 the header text.
    table_->setStyleSheet(QStringLiteral(
        "QTableView { background: %1; border: 1px solid %2; border-radius: 8px; }"
        "QTableView::item { padding-left: 12px; padding-right: 8px; }"
        "QHeaderView::section { background: %1; color: %3; border: none; border-bottom: 1px solid %2;"
        " padding-left: 12px; }")
                              .arg(Theme::cell().name(), Theme::line().name(), Theme::text3().name()));

    // Without a fixed format a label guesses, and a message that looked like markup would be drawn
    // as rich text.
    problemLabel_->setTextFormat(Qt::PlainText);
    problemLabel_->setWordWrap(true);
    problemLabel_->setMaximumWidth(400);
    problemLabel_->setFont(UiFont::font(12.5));
    setTextColour(problemLabel_, QPalette::WindowText, problemRed);

    auto* cancelButton = new FlatButton(QStringLiteral("Cancel"), FlatButton::Style::normal);
    renameButton_ = new FlatButton(QStringLiteral("Rename"), FlatButton::Style::primary);
    for (FlatButton* b : {cancelButton, renameButton_}) b->setFixedHeight(32);
    // The button owns the effect. replan() casts it to this type without a check, so the button
    // must keep an opacity effect.
    renameButton_->setGraphicsEffect(new QGraphicsOpacityEffect(renameButton_));
    connect(cancelButton, &QAbstractButton::clicked, this, &RenameSheet::cancel);
    connect(renameButton_, &QAbstractButton::clicked, this, &RenameSheet::rename);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(problemLabel_, 1);
    buttons->addSpacing(16);
    buttons->addWidget(cancelButton);
    buttons->addSpacing(10);
    buttons->addWidget(renameButton_);

    // The rows above have no parent yet. Adding them to a layout that sits on the sheet makes
    // their widgets its children, and they are deleted with it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 26, 32, 24);
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(20);
    column->addWidget(label(QStringLiteral("New name"), 12, Theme::text3(), QFont::DemiBold));
    column->addSpacing(7);
    column->addWidget(nameBox_);
    column->addSpacing(10);
    column->addLayout(tokenRow);
    column->addSpacing(14);
    column->addLayout(seqRow);
    column->addSpacing(14);
    column->addWidget(help);
    column->addSpacing(18);
    column->addWidget(countLabel_);
    column->addSpacing(8);
    column->addWidget(table_, 1);
    column->addSpacing(20);
    column->addLayout(buttons);
}

// plan_ is replaced first because everything after it reads the new plan. The model comes last,
// once the entries it points to are complete.
void RenameSheet::replan() {
    plan_ = RenamePlan::make(items_, nameField_->text(), seqField_->text());
    // The start number is greyed while the name has no sequence token. It can still be edited and
    // still goes to the plan.
    setFieldColour(seqField_, RenameTemplate::usesSequence(nameField_->text()) ? Theme::text() : Theme::quiet());
    int changing = 0;
    // The comparison adds 0 or 1: with three entries of which one keeps its name, the sum is 2 and
    // the line reads "2 of 3 photos change name".
    for (const auto& e : plan_.entries) changing += e.newName != e.item->name;
    countLabel_->setText(countText(changing, int(plan_.entries.size())));
    // Without a problem the text becomes empty, which clears the message of the plan before.
    problemLabel_->setText(plan_.firstProblem().value_or(QString()));
    const bool allowed = plan_.canRename();
    renameButton_->setEnabled(allowed);
    static_cast<QGraphicsOpacityEffect*>(renameButton_->graphicsEffect())->setOpacity(allowed ? 1.0 : 0.45);
    model_->show(&plan_);
}

// With the typing in the sequence field the token still goes to the name: "trip-" and {seq} become
// "trip-{seq}".
void RenameSheet::insertToken(const QString& token) {
    if (nameField_->hasFocus())
        nameField_->insert(token);  // at the cursor, over a selection
    else
        nameField_->setText(nameField_->text() + token);
    replan();
}

void RenameSheet::rename() {
    // Return reaches this method even while the button is disabled, so the plan is made from the
    // current texts and tested again.
    replan();
    if (!plan_.canRename()) {
        QApplication::beep();
        return;
    }
    // The text for a single photo is usually that photo's own name, so it does not replace the
    // template kept for several.
    if (items_.size() > 1) {
        Prefs::shared().setRenameTemplate(nameField_->text());
        Prefs::shared().setRenameSequence(seqField_->text());
    }
    // A copy, so the list stays whole if the callback leads to another replan(), which would
    // replace plan_.
    const std::vector<FileMove> moves = plan_.moves;
    // done_ is the caller's callback and may be empty; done() is QDialog's method that closes the
    // sheet. The moves are handed over before the sheet closes.
    if (done_) done_(moves);
    done(1);
}

// 0 is QDialog::Rejected, the same result that Escape gives.
void RenameSheet::cancel() { done(0); }

void RenameSheet::keyPressEvent(QKeyEvent* event) {
    // The fields leave Return to the sheet; Escape is the dialog's own rejection.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is not passed on, since QDialog's own handling of Return would click a default
        // button if there were one.
        rename();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool RenameSheet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // field() installs this filter on two edits, so whatever is not the sequence field is the
        // name field. A third field would need its own case here.
        FillView* box = watched == seqField_ ? seqBox_ : nameBox_;
        box->border = event->type() == QEvent::FocusIn ? Theme::text3() : Theme::control();
        box->update();
    }
    // The event is only observed: the base class's answer lets the edit handle its focus change as
    // usual.
    return QDialog::eventFilter(watched, event);
}
