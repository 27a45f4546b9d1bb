#pragma once
#include <QAbstractTableModel>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTableView>
#include <set>

class ImportWindowState;

// The ledger of the importing screen: one row per file the import copies, with its
// picture and name, its size, one column per drive with its progress there, and whether
// the copies matched the card. The model reads the state's ledger when asked, so a
// row shows the latest state once `reload` is called for it; pictures are asked of the
// image pipeline at low priority, below the card grid's, when a row is drawn and the
// pipeline's memory cache does not hold them. A picture that cannot be made leaves the cell without one. Main thread.
class LedgerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { photo = 0, size = 1 };  // then one per drive, then "Matches the card"
    static constexpr int pictureRole = Qt::UserRole + 1;   // QImage, or none yet
    static constexpr int dimmedRole = Qt::UserRole + 2;    // bool: the file has not started

    explicit LedgerModel(const ImportWindowState& state, QObject* parent = nullptr);
    ~LedgerModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // Display: what the cell says in words ("Done" and "Failed" for the ticks and crosses,
    // a percentage for a bar being written), also what assistive tools read.
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int drives() const { return drives_; }
    int matchColumn() const { return size + 1 + drives_; }
    int fileAt(int row) const;
    void reload(int row);

private:
    QImage pictureFor(int file) const;

    const ImportWindowState& state_;
    int drives_ = 0;
    QStringList driveNames_;
    QString matchHeading_;  // "Matches the card", "Matches the source folder"
    mutable std::set<int> asked_;        // files whose picture is on its way
    mutable std::set<int> unavailable_;  // files of which no picture could be made
};

// Paints the ledger's cells: a picture and name, a size, a bar, a tick or a cross, or a
// word, as the model's state says.
class LedgerDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LedgerDelegate(const ImportWindowState& state, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const ImportWindowState& state_;
};

// The table that shows them: rows 44 high, no selection, no grid, the last column taking
// what width is left.
class LedgerTable : public QTableView {
    Q_OBJECT
public:
    explicit LedgerTable(const ImportWindowState& state, QWidget* parent = nullptr);
    LedgerModel* ledger() const { return model_; }
    // The row of a file being copied, with a few rows after it and two before it in view.
    void follow(int row);

private:
    LedgerModel* model_;
};
