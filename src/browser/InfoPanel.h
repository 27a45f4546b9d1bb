#pragma once
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class FlatButton;
class OneLineLabel;
class QAbstractButton;
class QGridLayout;
class QScrollArea;
class QVBoxLayout;

// The luminance histogram of the shown preview: 64 bins between 0 and 1, normalised to the
// largest; empty for a GIF, a video or a photo whose preview has not arrived, which shows
// the background alone.
class HistogramView : public QWidget {
    Q_OBJECT
public:
    explicit HistogramView(QWidget* parent = nullptr);
    std::vector<float> bins;

    // The bars as drawn in a view of `size`, in its top-left coordinates: each in a slot of
    // the plot (the view inset by 8) divided by the number of bins, one point narrower than
    // its slot and standing on the plot's bottom, at least 1 point wide and high.
    static std::vector<QRectF> bars(const std::vector<float>& bins, QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The tag's colour and name over the photo: "Green · 4" with a solid bar, or "No tag" with
// a hollow one.
class TagPill : public QWidget {
    Q_OBJECT
public:
    explicit TagPill(QWidget* parent = nullptr);
    void set(int tag);
    QString text() const;
    // The bar's colour; none when the bar is hollow.
    std::optional<QColor> barColour() const { return barColour_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    OneLineLabel* label_;
    std::optional<QColor> barColour_;
};

// The column at the right of the full view, in four sections that fold away under their
// headers: "Info" (the photo's details as name and value rows), "Colour tag" (the tag
// buttons, "0 · Clear" and "Edit colours…"), "Zoom" (eight zoom levels and Fill) and
// "Histogram". It never reads the photo: the full view feeds it rows, zoom, tag and bins,
// and its buttons report to the callbacks. Main thread only; nothing here can fail.
class InfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit InfoPanel(QWidget* parent = nullptr);

    std::function<void(int tag)> onTag;
    std::function<void(std::optional<int> zoomIndex)> onZoom;  // none for Fill
    std::function<void()> onEditColours;

    // The detail rows; values stay on one line, cut at the end at 170 points, whole in
    // their tooltips. Rows are made as needed and never removed: a photo with fewer rows
    // hides and empties the rest.
    void setDetails(const std::vector<std::pair<QString, QString>>& rows);
    // Marks the button of the zoom shown; index −1 with Fill off marks none.
    void setZoom(int index, bool fit);
    // Where nothing can be zoomed, the zoom buttons are off and none is marked.
    void setZoomable(bool zoomable);
    // Dots, labels, tooltips and accessibility names of the tag buttons from the settings.
    void refreshColours();
    // Switches on the button of the shown photo's tag.
    void setShownTag(int tag);
    // Folds a section away under its header, or opens it again.
    void toggleSection(int index);

    struct Section {
        QAbstractButton* header;
        QWidget* body;
        QString title;
    };
    std::vector<Section> sections;
    std::vector<FlatButton*> tagButtons;
    std::vector<FlatButton*> zoomButtons;
    FlatButton* fitButton = nullptr;
    HistogramView* histogram = nullptr;
    QScrollArea* scroll = nullptr;

    // The visible rows, each as the name, "=" and the value.
    QStringList shownDetails() const;
    // How many pairs of visible detail labels overlap once laid out: 0 when all is well.
    int overlappingDetailLabels();
    const std::vector<std::pair<OneLineLabel*, OneLineLabel*>>& detailLabels() const { return detailLabels_; }

private:
    void addSection(const QString& title, QWidget* body);
    void showZoom();

    QVBoxLayout* stack_;
    QWidget* gridHolder_;
    QGridLayout* grid_;
    std::vector<std::pair<OneLineLabel*, OneLineLabel*>> detailLabels_;
    int zoomIndex_ = -1;
    bool fit_ = false;
    bool zoomable_ = true;
};
