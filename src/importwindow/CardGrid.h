#pragma once
#include "controls/GridCollectionView.h"
#include "controls/ThumbnailRequests.h"
#include "importwindow/GridSections.h"
#include <unordered_map>

// The ready screen's grid of what is on the card: the plan's files in sections ("Can’t be
// copied", "New", "Imported earlier") under a header each, as thumbnails with their names; a
// file that can't be copied says why in its tool tip. Only the cells
// on screen exist and only they ask the image pipeline for pictures (normal priority,
// above the ledger's); a request whose cell scrolled away is dropped before it decodes, and
// a late picture never lands on a cell that shows another file. A file without a picture
// shows its extension. Main thread.
class CardGrid : public GridCollectionView, private GridDataSource {
    Q_OBJECT
public:
    explicit CardGrid(QWidget* parent = nullptr);
    ~CardGrid() override;

    // Shows the sections of a plan (none: an empty grid) and scrolls back to the top.
    void showSections(const std::optional<ImportPlan>& plan, std::vector<GridSections::GridSection> sections);
    const std::vector<GridSections::GridSection>& sections() const { return sections_; }
    using GridCollectionView::numberOfItems;
    // The plan's file shown at a grid item, or -1.
    int fileAt(int item) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int numberOfItems(GridCollectionView*) override { return int(files_.size()); }
    std::shared_ptr<GridCell> cellForItem(GridCollectionView* view, int item) override;
    QSize sizeForItems(GridCollectionView*) override;
    std::vector<int> sectionSizes(GridCollectionView*) override;
    int headerHeight(GridCollectionView*) override { return GridSections::headerHeight; }
    void paintHeader(GridCollectionView*, QPainter& painter, int section, const QRect& rect) override;
    void didEndDisplaying(GridCollectionView*, GridCell& cell, int) override;

    std::optional<ImportPlan> plan_;
    std::vector<GridSections::GridSection> sections_;
    std::vector<int> files_;  // the plan's file at each item, section after section
    std::vector<std::size_t> sectionOf_;  // the section of each item
    QHash<int, QString> whyLeftOut_;       // by file
    ThumbnailRequests requests_;
    std::unordered_map<const GridCell*, ThumbnailRequests::Ticket> tickets_;
};
