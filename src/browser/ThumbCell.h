#pragma once
#include "controls/GridCell.h"
#include "library/PhotoItem.h"
#include <QColor>
#include <optional>

// A cell of the thumbnail grid: the picture, a colour-tag strip, the file name and a badge
// for animated images and videos.
class ThumbCell : public GridCell {
public:
    static constexpr const char* id = "ThumbCell";

    // Where each part sits in a cell of the given size, in the cell's own coordinates
    // (origin top left).
    struct Layout {
        QRectF tagBar, name, picture, badge;
    };
    static Layout layout(const QSizeF& size);

    void configure(const PhotoItem& photo, std::optional<QColor> tagColour);
    void setTag(std::optional<QColor> colour);

    QString name() const { return name_; }
    // Empty when the badge is hidden.
    QString badge() const { return badge_; }
    QColor tagColour() const { return tagColour_; }

    void paint(QPainter& painter, const QSizeF& size) const override;

private:
    QString name_;
    QString badge_;
    QColor tagColour_;
    // The name shortened to its line, kept until the name or the width changes.
    mutable QString elided_;
    mutable qreal elidedFor_ = -1;
};

// A cell of the full view's filmstrip: the picture in a rounded frame and a thin tag strip.
class FilmCell : public GridCell {
public:
    static constexpr const char* id = "FilmCell";

    // A clear strip when there is no colour.
    void setTag(std::optional<QColor> colour);
    std::optional<QColor> tagColour() const { return tagColour_; }

    void paint(QPainter& painter, const QSizeF& size) const override;

private:
    std::optional<QColor> tagColour_;
};
