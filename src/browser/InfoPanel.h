#pragma once
#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class FlatButton;
class QGridLayout;

// The luminance histogram of the shown preview: bins between 0 and 1.
class HistogramView : public QWidget {
    Q_OBJECT
public:
    explicit HistogramView(QWidget* parent = nullptr);
    std::vector<float> bins;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The tag's name and number floating over the photo; hidden for untagged photos.
class TagPill : public QWidget {
    Q_OBJECT
public:
    explicit TagPill(QWidget* parent = nullptr);
    void set(int tag);
    QString text() const { return label_->text(); }

private:
    QWidget* bar_;
    QLabel* label_;
};

// The column at the right of the full view: the photo's details, the tag buttons, the zoom
// buttons and the histogram. It only shows what the full view feeds it and reports clicks.
class InfoPanel : public QWidget {
    Q_OBJECT
public:
    explicit InfoPanel(QWidget* parent = nullptr);

    std::function<void(int tag)> onTag;
    std::function<void(std::optional<int> zoomIndex)> onZoom;  // none for Fill
    std::function<void()> onEditColours;

    void setDetails(const std::vector<std::pair<QString, QString>>& rows);
    // Marks the button of the zoom shown; index −1 with Fill off marks none.
    void setZoom(int index, bool fit);
    void refreshColours();
    // Switches on the button of the shown photo's tag.
    void setShownTag(int tag);

    std::vector<FlatButton*> tagButtons;
    std::vector<FlatButton*> zoomButtons;
    FlatButton* fitButton = nullptr;
    HistogramView* histogram = nullptr;
    // The visible rows, each as the name, "=" and the value.
    QStringList shownDetails() const;

private:
    QGridLayout* grid_;
    std::vector<std::pair<QLabel*, QLabel*>> detailLabels_;
};
