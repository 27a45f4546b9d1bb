/*
 * Shows the import as a table whose model keeps no copy of the ledger: each cell is worked out
 * from the state at the moment a view asks. The delegate takes names, sizes and pictures from the
 * model but reads the state itself for the drive and match cells, so data and paint must go on
 * judging those by the same LedgerCells calls. Painting also sets the pictures going: it asks for
 * pictureRole, which may send a request to the image pipeline, and the answer has that one cell
 * drawn again. The drive columns and headings are taken from the plan in the model's constructor,
 * so the plan must be there before the table is.
 */
#include "importwindow/LedgerTable.h"
#include "controls/Symbols.h"
#include "controls/UiFont.h"
#include "formats/MediaKind.h"
#include "imaging/ImagePipeline.h"
#include "import/SourceWords.h"
#include "importwindow/DrivePaths.h"
#include "importwindow/ImportWindowState.h"
#include "importwindow/LedgerCells.h"
#include "importwindow/ProgressLine.h"
#include "importwindow/SignalColours.h"
#include "library/ByteCount.h"
#include "library/Palette.h"
#include <QFileInfo>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <cmath>

namespace {
// Used by both the delegate's size hint and the table's fixed row sections, so the two cannot
// drift apart.
constexpr int ledgerRowHeight = 44;
// The same 16 as the left padding in the header's style sheet; change both together, or the
// headings no longer stand above their cells.
constexpr int inset = 16;

// Null until the ledger has an entry for the file. The pointer looks into the state's own ledger,
// so use it within the call and don't keep it.
const ImportProgress::LedgerState* stateOf(const ImportWindowState& s, int file) {
    const auto it = s.ledger().find(file);
    return it == s.ledger().end() ? nullptr : &it->second;
}

}  // namespace

LedgerModel::LedgerModel(const ImportWindowState& state, QObject* parent)
    : QAbstractTableModel(parent), state_(state) {
    // Without a plan there are no drive columns and rowCount gives 0, so only the headings are
    // left.
    if (const auto& plan = state_.importedPlan()) {
        drives_ = int(plan->targets.size());
        driveNames_ = DrivePaths::driveNames(*plan);
        matchHeading_ = QStringLiteral("Matches ") + SourceWords::the(plan->source);
    }
}

int LedgerModel::rowCount(const QModelIndex& parent) const {
    // A valid parent has no children because the table is flat, as Qt's models require.
    return parent.isValid() || !state_.importedPlan() ? 0 : int(state_.rows().size());
}

// With two drives the photo is column 0, the size 1, the drives 2 and 3 and the match 4, which
// makes 5 columns.
int LedgerModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : matchColumn() + 1; }

int LedgerModel::fileAt(int row) const {
    // An invalid index has row -1, so it gives -1 here as well.
    return row >= 0 && row < int(state_.rows().size()) ? state_.rows()[std::size_t(row)] : -1;
}

void LedgerModel::reload(int row) {
    if (row < 0 || row >= rowCount()) return;
    // The whole row, since one change of state can alter the dimming, the drive cells and the
    // match together.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QVariant LedgerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section == photo) return QStringLiteral("Photo");
    if (section == size) return QStringLiteral("Size");
    if (section == matchColumn()) return matchHeading_;
    // Section 2 is drive 0. value gives an empty heading if the number lies outside the list.
    return driveNames_.value(section - size - 1);
}

// Names the same pointer that pictureFor hands over with its requests, so what is cancelled is
// this model's own.
LedgerModel::~LedgerModel() { ImagePipeline::shared().cancelThumbnails(this); }

// The picture comes from the pipeline's memory cache, which bounds what is kept; a file
// whose picture is not there is asked for once at a time, and its row is drawn again
// when the picture arrives.
QImage LedgerModel::pictureFor(int file) const {
    const SourceFile& f = state_.importedPlan()->files[std::size_t(file)];
    const auto kind = Formats::kind(QFileInfo(f.path).suffix());
    if (!kind) return {};
    const PhotoRef photo = makePhoto(f.path, *kind, f.size, f.modified);
    const QImage cached = ImagePipeline::shared().cachedThumbnail(*photo);
    // insert tells whether the file was new to asked_: a second paint before the answer finds it
    // there and sends no second request. A cached picture returns before the insert, so asked_
    // stays as it was.
    if (!cached.isNull() || !asked_.insert(file).second) return cached;
    // data is const, but the answer has to change the sets and emit dataChanged. The QPointer
    // turns null if the model goes first.
    QPointer<LedgerModel> self(const_cast<LedgerModel*>(this));
    ImagePipeline::shared().thumbnail(
        photo, QueuePriority::low,
        [self, file](const QImage& image) {
            if (!self) return;
            // Taken out whether or not there is a picture: if the cache later drops a good one,
            // the next paint may ask again. A failed one goes into unavailable_, which keeps data
            // from asking.
            self->asked_.erase(file);
            if (image.isNull()) {
                self->unavailable_.insert(file);
                return;
            }
            // Looked up when the picture arrives rather than kept from the time of asking, so the
            // cell drawn again is the file's present one.
            const int row = self->state_.rowOf(file);
            if (row < 0) return;
            const QModelIndex cell = self->index(row, LedgerModel::photo);
            Q_EMIT self->dataChanged(cell, cell, {pictureRole});
        },
        self.data());
    return {};
}

QVariant LedgerModel::data(const QModelIndex& index, int role) const {
    const int file = fileAt(index.row());
    if (!index.isValid() || file < 0) return {};
    const ImportPlan& plan = *state_.importedPlan();
    const SourceFile& f = plan.files[std::size_t(file)];
    const auto* state = stateOf(state_, file);
    const int column = index.column();
    if (role == dimmedRole) return state == nullptr;
    // unavailable_ is looked at before pictureFor is called; otherwise each paint would ask again
    // for a picture that cannot be made.
    if (role == pictureRole)
        return column == photo && !unavailable_.count(file) ? QVariant(pictureFor(file)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (column == photo) return f.shownName();
    if (column == size) return ByteCount::file(f.size);
    if (column == matchColumn()) {
        const auto m = LedgerCells::match(state);
        // LedgerCells::text is empty for the tick, so its word is supplied here.
        return m == LedgerCells::Match::tick ? QStringLiteral("Done") : LedgerCells::text(m);
    }
    switch (LedgerCells::drive(state, plan, file, column - size - 1)) {
    case LedgerCells::Drive::waiting: return QStringLiteral("—");
    // state cannot be null here, because drive answers waiting or tick before it gets to writing.
    // A fraction of 0.426 reads "43 %".
    case LedgerCells::Drive::writing: return QStringLiteral("%1 %").arg(std::lround(state->writing * 100));
    case LedgerCells::Drive::tick: return QStringLiteral("Done");
    case LedgerCells::Drive::cross: return QStringLiteral("Failed");
    }
    return {};
}

LedgerDelegate::LedgerDelegate(const ImportWindowState& state, QObject* parent)
    : QStyledItemDelegate(parent), state_(state) {}

QSize LedgerDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const { return {60, ledgerRowHeight}; }

void LedgerDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The cast holds only while the view is set directly on a LedgerModel; a proxy model in
    // between would break it.
    const auto* model = static_cast<const LedgerModel*>(index.model());
    const int file = model->fileAt(index.row());
    if (file < 0) return;
    const QRect r = option.rect;
    const int column = index.column();
    const auto* state = stateOf(state_, file);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    auto text = [&](const QString& words, const QColor& colour, int left) {
        p->setFont(UiFont::font(13));
        p->setPen(colour);
        // Keeps 8 free at the right: a cell 160 wide with left at 16 has 136 for words. The max
        // stops a very narrow column from giving a negative width.
        const QRect area(r.left() + left, r.top(), std::max(0, r.width() - left - 8), r.height());
        p->drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(words, Qt::ElideMiddle, area.width()));
    };
    auto symbol = [&](bool done) {
        // In a row 44 high starting at 0, center().y() is 21, so the symbol runs from 14 to 29, on
        // whole pixels.
        const QRectF area(r.left() + inset, r.center().y() - 7.5 + 0.5, 15, 15);
        Symbols::paint(*p, area, done ? QStringLiteral("check-circle") : QStringLiteral("problem"),
                       done ? SignalColours::okGreen() : SignalColours::badRed());
    };

    if (column == LedgerModel::photo) {
        const bool dim = state == nullptr;
        const QRectF thumb(r.left() + inset, r.center().y() - 16 + 0.5, 48, 32);
        p->setOpacity(dim ? 0.45 : 1.0);
        QPainterPath clip;
        clip.addRoundedRect(thumb, 4, 4);
        p->fillPath(clip, Theme::cell().lighter(130));
        const QImage picture = index.data(LedgerModel::pictureRole).value<QImage>();  // none yet: an empty box
        if (!picture.isNull()) {
            // Fill the box, cropping what sticks out.
            p->setClipPath(clip);
            p->setRenderHint(QPainter::SmoothPixmapTransform);
            // A 400 by 300 picture becomes 48 by 36 for the 48 by 32 box, so the clip takes 2 off
            // the top and 2 off the bottom.
            const QSizeF fill = QSizeF(picture.size()).scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
            p->drawImage(QRectF(thumb.center().x() - fill.width() / 2, thumb.center().y() - fill.height() / 2,
                                fill.width(), fill.height()),
                         picture);
            // Without this the name and the hairline would be cut to the picture's box.
            p->setClipping(false);
        }
        // Only the box and picture are faded by opacity; the name is dimmed by its colour.
        p->setOpacity(1.0);
        // The box ends at 16 + 48 = 64, so 76 leaves a gap of 12 before the name.
        text(index.data().toString(), dim ? Theme::quiet() : Theme::text(), 76);
    } else if (column == LedgerModel::size) {
        text(index.data().toString(), Theme::text3(), inset);
    } else if (column == model->matchColumn()) {
        const auto m = LedgerCells::match(state);
        switch (m) {
        case LedgerCells::Match::tick: symbol(true); break;
        case LedgerCells::Match::checking: text(LedgerCells::text(m), Theme::text3(), inset); break;
        case LedgerCells::Match::waiting: text(LedgerCells::text(m), Theme::quiet(), inset); break;
        // Both failures, didntMatch and notCopied, come here and differ only in their words.
        default: text(LedgerCells::text(m), SignalColours::badRed(), inset); break;
        }
    } else {
        switch (LedgerCells::drive(state, *state_.importedPlan(), file, column - LedgerModel::size - 1)) {
        case LedgerCells::Drive::waiting: text(QStringLiteral("—"), Theme::quiet(), inset); break;
        case LedgerCells::Drive::writing:
            ProgressLine::paint(*p, QRectF(r.left() + inset, r.center().y() - 1.5, 96, 4), state->writing, Theme::text(),
                                Theme::line());
            break;
        case LedgerCells::Drive::tick: symbol(true); break;
        case LedgerCells::Drive::cross: symbol(false); break;
        }
    }
    // The hairline under each row.
    p->setPen(QPen(Theme::line(), 1));
    p->drawLine(QPointF(r.left(), r.bottom() + 0.5), QPointF(r.right() + 1, r.bottom() + 0.5));
    p->restore();
}

LedgerTable::LedgerTable(const ImportWindowState& state, QWidget* parent)
    : QTableView(parent), model_(new LedgerModel(state, this)) {
    setModel(model_);
    // The view does not take ownership of a delegate, so the table is given as its parent.
    setItemDelegate(new LedgerDelegate(state, this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setAlternatingRowColors(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(ledgerRowHeight);
    QHeaderView* header = horizontalHeader();
    // The match column gets no width below because it takes whatever is left.
    header->setStretchLastSection(true);
    header->setMinimumSectionSize(60);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFont(UiFont::font(12, QFont::DemiBold));
    header->setStyleSheet(QStringLiteral(
        "QHeaderView::section { background: %1; color: %2; border: none; border-bottom: 1px solid %3;"
        " padding: 6px 0 6px 16px; }")
                              .arg(Theme::cell().name(), Theme::text3().name(), Theme::line().name()));
    // Widths are set after setModel, since the header has no sections to size before that.
    setColumnWidth(LedgerModel::photo, 300);
    setColumnWidth(LedgerModel::size, 100);
    for (int k = 0; k < model_->drives(); ++k) setColumnWidth(LedgerModel::size + 1 + k, 160);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Theme::cell());
    pal.setColor(QPalette::Window, Theme::cell());
    setPalette(pal);
    viewport()->setAutoFillBackground(true);
}

void LedgerTable::follow(int row) {
    const int last = model_->rowCount() - 1;
    if (last < 0) return;
    // scrollTo moves only as far as it must, so nothing jumps while both rows are in view. For row
    // 10 of 100 it brings in row 14, then row 8; the second call comes last, so in a very short
    // table the rows before win. The min and max hold both to rows that exist.
    scrollTo(model_->index(std::min(row + 4, last), 0));
    scrollTo(model_->index(std::max(row - 2, 0), 0));
}
