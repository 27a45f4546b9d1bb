/*
 * Fills a scrolling grid with thumbnails of an import plan's files. showSections flattens the
 * sections into files_ and sectionOf_, which run side by side with one entry per grid item, and
 * the base class then asks for sizes, cells and headers through the data source methods.
 * cellForItem fills a cell from the plan and either sets a cached picture or asks requests_ for
 * one, keeping the ticket in tickets_ under the cell's address. didEndDisplaying gives that ticket
 * up when the cell leaves the screen; showSections and the destructor drop whatever is still
 * waiting.
 */
#include "importwindow/CardGrid.h"
#include "controls/PlainToolTip.h"
#include "controls/Symbols.h"
#include "controls/UiFont.h"
#include "formats/MediaKind.h"
#include "imaging/ImagePipeline.h"
#include "importwindow/SignalColours.h"
#include "library/Palette.h"
#include "library/ShownName.h"
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QToolTip>

namespace {
// One file of the card: its picture cropped to fill a 3:2 box, its name under it, a grey
// tick on a file imported earlier (which is dimmed), an amber warning on one that can't be
// copied, "▶ MOV" on a clip, the extension in the middle of a file that has no picture.
class CardCell : public GridCell {
public:
    static constexpr const char* id = "ImportThumb";
    QString name, extension;
    // cellForItem sets imported and leftOut from the section the file sits in, and video and
    // hasKind from its suffix; paint only reads them.
    bool imported = false, leftOut = false, video = false, hasKind = false;

    // A reused cell still carries its last file's values, and cellForItem sets none of them when
    // there is no plan or no file, so they are cleared here.
    void prepareForReuse() override {
        GridCell::prepareForReuse();
        name.clear();
        extension.clear();
        imported = leftOut = video = hasKind = false;
    }

    void paint(QPainter& p, const QSizeF& size) const override {
        p.setRenderHint(QPainter::Antialiasing);
        // Floored to a whole number: a cell 200 wide has a box 133 high, and the name gets the
        // height left below it.
        const QRectF box(0, 0, size.width(), std::floor(size.width() * 2 / 3));
        // Dims the background and picture only; the opacity goes back to 1 once the clip is
        // lifted, so marks, badge and name keep their full strength.
        p.setOpacity(imported ? 0.4 : 1.0);
        QPainterPath rounded;
        rounded.addRoundedRect(box, 5, 5);
        p.fillPath(rounded, Theme::cell());
        p.save();
        p.setClipPath(rounded);
        drawPicture(p, box, true);
        p.restore();
        p.setOpacity(1.0);
        if (!hasKind) {
            p.setFont(UiFont::font(12, QFont::DemiBold));
            p.setPen(Theme::quiet());
            p.drawText(box, Qt::AlignCenter, extension.toUpper());
        }
        // Either mark is 13 square and 4 in from the top right corner: in a box 200 wide it spans
        // 183 to 196.
        if (imported)
            Symbols::paint(p, QRectF(box.right() - 4 - 13, 4, 13, 13), QStringLiteral("check-circle"), Theme::quiet());
        if (leftOut)
            Symbols::paint(p, QRectF(box.right() - 4 - 13, 4, 13, 13), QStringLiteral("warning"), SignalColours::warnAmber());
        if (video) {
            const QFont font = UiFont::font(9.5, QFont::DemiBold);
            const QString badge = QStringLiteral(" ▶ ") + extension.toUpper() + u' ';
            const QFontMetricsF metrics(font);
            // Sized from the badge's own font with 2 to spare each way; its lower edge sits 4
            // above the bottom of the box.
            const QRectF area(4, box.bottom() - 4 - metrics.height() - 2, metrics.horizontalAdvance(badge) + 2,
                              metrics.height() + 2);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(20, 20, 20, 204));
            p.drawRoundedRect(area, 3, 3);
            p.setFont(font);
            p.setPen(Theme::text());
            p.drawText(area, Qt::AlignCenter, badge);
        }
        p.setFont(UiFont::font(10.5));
        p.setPen(imported ? Theme::quiet() : Theme::text3());
        const QRectF line(0, box.bottom() + 4, size.width(), size.height() - box.bottom() - 4);
        p.drawText(line, Qt::AlignHCenter | Qt::AlignTop, p.fontMetrics().elidedText(name, Qt::ElideMiddle, int(line.width())));
    }
};
}  // namespace

CardGrid::CardGrid(QWidget* parent)
    : GridCollectionView(Direction::vertical, parent),
      requests_(
          [this](const PhotoRef& photo, int priority, ThumbnailRequests::Done done) {
              ImagePipeline::shared().thumbnail(photo, priority, std::move(done), this);
          },
          2 * ImagePipeline::thumbThreads()) {
    // cellForItem asks for cells by this id and casts them to CardCell unchecked, so the factory
    // must build that type.
    registerCell(CardCell::id, [] { return std::make_shared<CardCell>(); });
    setDataSource(this);
    setSelectable(false);
    setItemSpacing(GridSections::itemSpacing);
    setLineSpacing(GridSections::lineSpacing);
    setSectionInsets(GridSections::insets);
    setBackgroundColour(Theme::sidebar());
    setFocusPolicy(Qt::NoFocus);
}

// The pipeline was handed `this` with each thumbnail call, so what it still holds for the grid is
// cancelled before the grid goes.
CardGrid::~CardGrid() {
    requests_.reset();
    ImagePipeline::shared().cancelThumbnails(this);
}

void CardGrid::showSections(const std::optional<ImportPlan>& plan, std::vector<GridSections::GridSection> sections) {
    // What is waiting for the old files is of no use now.
    requests_.reset();
    // These tickets belong to the requests just reset; left in the map, didEndDisplaying would
    // later drop them as if they were live.
    tickets_.clear();
    ImagePipeline::shared().cancelThumbnails(this);
    plan_ = plan;
    sections_ = plan ? std::move(sections) : std::vector<GridSections::GridSection>{};
    files_.clear();
    sectionOf_.clear();
    // Sections of 2 and 3 files give sectionOf_ 0, 0, 1, 1, 1, so item 3 is the second file of
    // sections_[1]. Both lists must grow together, as cellForItem uses one index for both.
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        files_.insert(files_.end(), sections_[k].items.begin(), sections_[k].items.end());
        sectionOf_.insert(sectionOf_.end(), sections_[k].items.size(), k);
    }
    whyLeftOut_.clear();
    if (plan_)
        for (const auto& [file, why] : plan_->leftOut()) whyLeftOut_.insert(file, why.why);
    // Comes after the lists are filled, since the base class reads them through the data source
    // methods.
    reloadData();
    scrollToTop();
}

int CardGrid::fileAt(int item) const { return item >= 0 && item < int(files_.size()) ? files_[std::size_t(item)] : -1; }

void CardGrid::resizeEvent(QResizeEvent* event) {
    GridCollectionView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) invalidateLayout();  // the item size follows the width
}

// Answers tool tip events itself and passes the rest on. A point between items, or a file without
// an entry in whyLeftOut_, gives an empty reason, which hides a tip still showing from another
// cell.
bool CardGrid::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return GridCollectionView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const auto item = itemAt(help->pos());
    const QString why = item ? whyLeftOut_.value(fileAt(*item)) : QString();
    if (why.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), plainToolTip(ShownName::line(why)), viewport());
    return true;
}

QSize CardGrid::sizeForItems(GridCollectionView*) { return GridSections::itemSize(viewport()->width()); }

std::vector<int> CardGrid::sectionSizes(GridCollectionView*) {
    std::vector<int> sizes;
    for (const auto& s : sections_) sizes.push_back(int(s.items.size()));
    return sizes;
}

// Returns early with a bare cell when there is no plan or file, without a picture when the suffix
// has no known kind, and with the picture when it is cached. Only a cell that has to wait for its
// picture gets an entry in tickets_.
std::shared_ptr<GridCell> CardGrid::cellForItem(GridCollectionView* view, int item) {
    auto cell = std::static_pointer_cast<CardCell>(view->makeItem(CardCell::id, item));
    const int file = fileAt(item);
    if (!cell || !plan_ || file < 0) return cell;
    const SourceFile& f = plan_->files[std::size_t(file)];
    const QFileInfo info(f.path);
    const auto kind = Formats::kind(info.suffix());
    cell->representedURL = f.path;
    cell->name = f.shownName();
    cell->extension = info.suffix();
    // fileAt has already found the item in range, and sectionOf_ is as long as files_, so the
    // lookup needs no check of its own.
    const auto& section = sections_[sectionOf_[std::size_t(item)]];
    cell->imported = section.imported;
    cell->leftOut = section.leftOut;
    cell->hasKind = kind.has_value();
    cell->video = kind == MediaKind::video;
    if (!kind) return cell;
    const PhotoRef photo = makePhoto(f.path, *kind, f.size, f.modified);
    const QImage cached = ImagePipeline::shared().cachedThumbnail(*photo);
    if (!cached.isNull()) {
        cell->setPicture(cached);
        return cell;
    }
    // The callback may come when the cell is gone or shows another file. The weak pointer avoids
    // keeping the cell alive, and comparing representedURL with the path asked for turns away a
    // picture meant for the earlier file.
    std::weak_ptr<GridCell> weak = cell;
    const QString path = f.path;
    tickets_[cell.get()] = requests_.request(photo, QueuePriority::normal, [weak, path](const QImage& image) {
        auto shown = weak.lock();
        if (shown && shown->representedURL == path) shown->setPicture(image);
    });
    return cell;
}

// A cell whose picture was cached or whose file has no known kind has no ticket. The entry is
// erased because it is keyed by address, and the same cell can come back for another file.
void CardGrid::didEndDisplaying(GridCollectionView*, GridCell& cell, int) {
    const auto it = tickets_.find(&cell);
    if (it == tickets_.end()) return;
    requests_.drop(it->second);
    tickets_.erase(it);
}

void CardGrid::paintHeader(GridCollectionView*, QPainter& p, int section, const QRect& rect) {
    if (section < 0 || section >= int(sections_.size())) return;
    const auto& s = sections_[std::size_t(section)];
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Centre of the mark: the dot of radius 4 begins 22 from the left edge, the 12 wide symbols
    // begin 20 from it.
    const QPointF mark(rect.left() + 22 + 4, rect.center().y() + 2);
    if (s.imported) {
        Symbols::paint(p, QRectF(mark.x() - 6, mark.y() - 6, 12, 12), QStringLiteral("check-circle"), Theme::quiet());
    } else if (s.leftOut) {
        Symbols::paint(p, QRectF(mark.x() - 6, mark.y() - 6, 12, 12), QStringLiteral("warning"), SignalColours::warnAmber());
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::text());
        p.drawEllipse(mark, 4, 4);
    }
    // The title after the mark; the detail against the right edge, at least 12 after the title.
    const int titleLeft = rect.left() + 22 + 8 + 8;
    const int detailRight = rect.right() - 20;
    p.setFont(UiFont::font(11.5));
    // Measured in the detail's own font before the title's is set, as both widths decide where the
    // two texts go.
    const int detailWidth = p.fontMetrics().horizontalAdvance(s.detail);
    p.setFont(UiFont::font(12.5, QFont::DemiBold));
    // The title is sure of up to half the space. With 341 between titleLeft and detailRight, a
    // title 300 wide counts as 170; beside a detail 100 wide its area is still 229, the room
    // really left.
    const int titleWidth = std::min(p.fontMetrics().horizontalAdvance(s.title), std::max(0, detailRight - titleLeft) / 2);
    // A few pixels to spare: a fractional font's advance and its eliding round apart.
    const QRect titleArea(titleLeft, int(mark.y()) - 10, std::max(titleWidth + 4, detailRight - detailWidth - 12 - titleLeft), 20);
    p.setPen(Theme::text2());
    p.drawText(titleArea, Qt::AlignLeft | Qt::AlignVCenter, p.fontMetrics().elidedText(s.title, Qt::ElideMiddle, titleArea.width()));
    // With the same 341 and title, a detail 300 wide starts 182 after titleLeft and is elided to
    // 159; one 100 wide keeps its width plus 4.
    const int detailLeft = std::max(titleLeft + titleWidth + 12, detailRight - detailWidth - 4);
    p.setFont(UiFont::font(11.5));
    p.setPen(Theme::text3());
    const QRect detailArea(detailLeft, int(mark.y()) - 10, std::max(0, detailRight - detailLeft), 20);
    p.drawText(detailArea, Qt::AlignRight | Qt::AlignVCenter,
               p.fontMetrics().elidedText(s.detail, Qt::ElideMiddle, detailArea.width()));
    p.restore();
}
