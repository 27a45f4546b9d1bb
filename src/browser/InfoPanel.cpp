/*
 * Draws the full view's side panel, with its histogram, and the tag pill. The panel's constructor
 * builds the sections in order through addSection, and the buttons report to callbacks that the
 * owner may set at any later time. Data comes in through the setters: setDetails fills a growing
 * pool of label rows, while setZoom and setZoomable store their values and let showZoom work out
 * the marks. Buttons are matched to tags and zoom levels by the number stored in each one's tag.
 */
#include "browser/InfoPanel.h"
#include "browser/FullView.h"
#include "controls/FlatButton.h"
#include "controls/OneLineLabel.h"
#include "controls/PlainToolTip.h"
#include "controls/UiFont.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include <QAbstractButton>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int panelWidth = 282;
constexpr int rowWidth = 252;        // a row of buttons, and the histogram
constexpr int valueWidth = 170;      // a detail value is cut beyond this
constexpr int pillHeight = 26;

QColor srgb(int r, int g, int b) { return QColor(r, g, b); }

// A section's header: its title after a triangle that points down while the section is
// open and right while it is folded away.
class SectionHeader : public QAbstractButton {
public:
    explicit SectionHeader(const QString& title) {
        setText(title);
        setFont(UiFont::font(13, QFont::DemiBold));
        setCursor(Qt::ArrowCursor);
        // Clicking a header leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // The width follows the text, so whoever changes the text must also call updateGeometry, as
    // toggleSection does.
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        return {m.horizontalAdvance(text()) + 2, m.height()};
    }

protected:
    // Painted by hand without calling the style, so the button shows bare text with no frame or
    // pressed look.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(Theme::text());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
};

QString headerText(const QString& title, bool open) {
    return (open ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) + title;
}

FlatButton* button(const QString& text) { return new FlatButton(text, FlatButton::Style::normal); }

// Rows of up to three buttons, 252 points wide, the buttons of a row sharing its width.
QWidget* buttonRows(const std::vector<FlatButton*>& buttons, size_t perRow) {
    // perRow must be at least 1: with 0 the loop below would not advance and the width would be
    // divided by zero. An empty list gives an empty body.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (size_t first = 0; first < buttons.size(); first += perRow) {
        // The last row may be shorter, and its buttons then grow to fill the same width.
        const size_t count = std::min(perRow, buttons.size() - first);
        auto* row = new QWidget;
        row->setFixedWidth(rowWidth);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // Whole points, gaps taken off first: three buttons get (252 − 12) / 3 = 80 each, two get
        // (252 − 6) / 2 = 123.
        const int each = (rowWidth - 6 * int(count - 1)) / int(count);
        for (size_t i = first; i < first + count; ++i) {
            buttons[i]->setFixedWidth(each);
            line->addWidget(buttons[i]);
        }
        column->addWidget(row);
    }
    return body;
}
}  // namespace

// ---- Histogram ------------------------------------------------------------------------

HistogramView::HistogramView(QWidget* parent) : QWidget(parent) { setFixedSize(rowWidth, 90); }

std::vector<QRectF> HistogramView::bars(const std::vector<float>& bins, QSizeF size) {
    std::vector<QRectF> out;
    if (bins.empty()) return out;
    const QRectF plot(8, 8, size.width() - 16, size.height() - 16);
    // In the 252 by 90 view the plot is 236 by 74, so 64 bins get slots of 3.6875 and bars of
    // 2.6875. The slot stays fractional, so the bars span the plot without a rounding gap at the
    // end.
    const double slot = plot.width() / double(bins.size());
    const double width = std::max(slot - 1, 1.0);
    for (size_t i = 0; i < bins.size(); ++i) {
        // Values are clamped to 0..1 so that no bar leaves the plot, and a zero bin still draws a
        // line one point high. A bin of 0.5 is 37 high: it runs from y 45 down to the plot's
        // bottom at 82.
        const double height = std::max(plot.height() * std::clamp(double(bins[i]), 0.0, 1.0), 1.0);
        out.emplace_back(plot.left() + double(i) * slot, plot.bottom() - height, width, height);
    }
    return out;
}

void HistogramView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath background;
    background.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(background, srgb(22, 22, 23));
    const QColor bar = srgb(174, 174, 178);
    for (const QRectF& r : bars(bins, size())) p.fillRect(r, bar);
}

// ---- Tag pill -------------------------------------------------------------------------

TagPill::TagPill(QWidget* parent) : QWidget(parent) {
    // Created before the constructor's closing set(0), which writes to it.
    label_ = new OneLineLabel(QStringLiteral("No tag"), 12, Theme::text2(), this);
    label_->elideMode = Qt::ElideMiddle;
    set(0);
}

QString TagPill::text() const { return label_->text(); }

void TagPill::set(int tag) {
    // A tag of 0 or less, and a number the settings hold no colour for, both end up as "No tag"
    // with a hollow bar.
    const auto colour = tag > 0 ? Prefs::shared().colour(tag) : std::nullopt;
    if (colour) {
        barColour_ = colour->color();
        label_->setText(colour->name + QStringLiteral(" · ") + QString::number(tag));
    } else {
        barColour_.reset();
        label_->setText(QStringLiteral("No tag"));
    }
    // The size hint depends on the label's text, so a new name must reach the layout as well as
    // the screen.
    updateGeometry();
    update();
}

// Bar 10 in, 26 wide; the label 8 after it and 10 before the end.
QSize TagPill::sizeHint() const { return {10 + 26 + 8 + label_->sizeHint().width() + 10, pillHeight}; }

void TagPill::resizeEvent(QResizeEvent*) {
    const int h = label_->sizeHint().height();
    // 44 is the bar's 10 + 26 plus the gap of 8, matching sizeHint. The width is held at 0 or more
    // when the pill is squeezed below its margins.
    label_->setGeometry(44, (height() - h) / 2, std::max(0, width() - 44 - 10), h);
}

void TagPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()), 13, 13);
    p.fillPath(pill, QColor(0, 0, 0, qRound(0.6 * 255)));
    const QRectF bar(10, (height() - 6) / 2.0, 26, 6);
    QPainterPath barShape;
    if (barColour_) {
        barShape.addRoundedRect(bar, 3, 3);
        p.fillPath(barShape, *barColour_);
    } else {
        // Moved in by half the pen's width, so the one-point outline stays inside the same 26 by 6
        // area as the solid bar.
        barShape.addRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
        p.strokePath(barShape, QPen(Theme::control(), 1));
    }
}

// ---- Panel ----------------------------------------------------------------------------

InfoPanel::InfoPanel(QWidget* parent) : QWidget(parent) {
    // The fill uses the palette's Window colour, which is why that role is replaced below.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Theme::sidebar());
    setPalette(pal);

    scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* doc = new QWidget;
    doc->setAutoFillBackground(false);
    // As wide as the panel even while the scroller shows: it covers the right inset only.
    doc->setMinimumWidth(panelWidth);
    stack_ = new QVBoxLayout(doc);
    stack_->setContentsMargins(14, 8, 14, 16);
    stack_->setSpacing(0);
    scroll->setWidget(doc);

    // Must be assigned before the first addSection call, which compares each body with it to
    // choose the alignment.
    gridHolder_ = new QWidget;
    grid_ = new QGridLayout(gridHolder_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(5);
    grid_->setColumnStretch(2, 1);  // room a short value leaves
    addSection(QStringLiteral("Info"), gridHolder_);

    std::vector<FlatButton*> tagBody;
    for (int n = 1; n <= 9; ++n) {
        FlatButton* b = button(QString::number(n));
        b->setTag(n);
        // The callback is tested at each click, so the panel works with none set and picks up one
        // that is replaced later.
        connect(b, &QAbstractButton::clicked, this, [this, n] { if (onTag) onTag(n); });
        tagButtons.push_back(b);
        tagBody.push_back(b);
    }
    FlatButton* clear = button(QStringLiteral("0 · Clear"));
    connect(clear, &QAbstractButton::clicked, this, [this] { if (onTag) onTag(0); });
    FlatButton* edit = button(QStringLiteral("Edit colours…"));
    connect(edit, &QAbstractButton::clicked, this, [this] { if (onEditColours) onEditColours(); });
    auto* tags = new QWidget;
    auto* tagColumn = new QVBoxLayout(tags);
    tagColumn->setContentsMargins(0, 0, 0, 0);
    tagColumn->setSpacing(6);
    tagColumn->addWidget(buttonRows(tagBody, 3));
    tagColumn->addWidget(buttonRows({clear, edit}, 2));
    addSection(QStringLiteral("Colour tag"), tags);

    std::vector<FlatButton*> zoomBody;
    for (int i = 0; i < int(FullView::zooms.size()); ++i) {
        FlatButton* b = button(QString::number(FullView::zooms[size_t(i)]) + QStringLiteral("%"));
        // The tag is the index into FullView::zooms, not the percentage; showZoom compares it with
        // the index given to setZoom.
        b->setTag(i);
        connect(b, &QAbstractButton::clicked, this, [this, i] { if (onZoom) onZoom(i); });
        zoomButtons.push_back(b);
        zoomBody.push_back(b);
    }
    fitButton = button(QStringLiteral("Fill"));
    fitButton->setTag(-1);
    connect(fitButton, &QAbstractButton::clicked, this, [this] { if (onZoom) onZoom(std::nullopt); });
    // Fill joins the layout list but not zoomButtons, so showZoom marks it by the fit flag instead
    // of by an index.
    zoomBody.push_back(fitButton);
    addSection(QStringLiteral("Zoom"), buttonRows(zoomBody, 3));

    histogram = new HistogramView;
    addSection(QStringLiteral("Histogram"), histogram);
    stack_->addStretch(1);
    // Needs tagButtons filled: it gives them their dots, names and tooltips.
    refreshColours();
}

void InfoPanel::addSection(const QString& title, QWidget* body) {
    auto* header = new SectionHeader(headerText(title, true));
    // The index is taken before the section is appended and captured by value. A pointer to the
    // section would dangle once the vector grew.
    const int index = int(sections.size());
    connect(header, &QAbstractButton::clicked, this, [this, index] { toggleSection(index); });
    if (!sections.empty()) stack_->addSpacing(16);
    stack_->addWidget(header, 0, Qt::AlignLeft);
    stack_->addSpacing(8);
    // The detail grid takes the full width, so its value column can shrink with the panel; other
    // bodies keep their own width at the left.
    stack_->addWidget(body, 0, body == gridHolder_ ? Qt::Alignment() : Qt::AlignLeft);
    sections.push_back({header, body, title});
}

void InfoPanel::toggleSection(int index) {
    if (index < 0 || index >= int(sections.size())) return;
    Section& s = sections[size_t(index)];
    // isHidden looks at the body's own flag. isVisible would also be false while the panel itself
    // is off screen, and a toggle would then open a section that is already open.
    const bool open = s.body->isHidden();
    s.body->setVisible(open);
    s.header->setText(headerText(s.title, open));
    s.header->updateGeometry();
}

void InfoPanel::setDetails(const std::vector<std::pair<QString, QString>>& rows) {
    // Grows the pool to the largest row count seen so far. The pool's size doubles as the next
    // free grid row, so labels must be added in order.
    while (detailLabels_.size() < rows.size()) {
        auto* name = new OneLineLabel(QString(), 12, Theme::quiet());
        name->elideMode = Qt::ElideRight;
        auto* value = new OneLineLabel(QString(), 12, Theme::text());
        value->elideMode = Qt::ElideRight;
        value->setShrinkable(true);
        // As wide as its text up to the cap; narrower only when the panel has no room.
        value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        value->setMaximumWidth(valueWidth);
        const int row = int(detailLabels_.size());
        grid_->addWidget(name, row, 0);
        grid_->addWidget(value, row, 1);
        detailLabels_.emplace_back(name, value);
    }
    for (size_t i = 0; i < detailLabels_.size(); ++i) {
        auto [name, value] = detailLabels_[i];
        // Rows past the new count are emptied as well as hidden, because shownDetails goes by the
        // text and would otherwise list the previous photo's values.
        const bool shown = i < rows.size();
        name->setText(shown ? rows[i].first : QString());
        value->setText(shown ? rows[i].second : QString());
        value->setToolTip(shown ? plainToolTip(rows[i].second) : QString());
        name->setVisible(shown);
        value->setVisible(shown);
    }
}

// Tests the text and not the visibility, so the rows are listed even while the section is folded;
// a row with an empty name is left out.
QStringList InfoPanel::shownDetails() const {
    QStringList out;
    for (const auto& [name, value] : detailLabels_)
        if (!name->text().isEmpty()) out << name->text() + QStringLiteral("=") + value->text();
    return out;
}

int InfoPanel::overlappingDetailLabels() {
    // Laid out first, as it would be before it is drawn.
    ensurePolished();
    layout()->activate();
    // A null receiver delivers the pending layout requests of every widget in this thread, so
    // nested layouts settle before the frames are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    stack_->activate();
    grid_->activate();
    std::vector<QRect> frames;
    // Visibility is taken relative to the panel, so labels count even when the panel is not on
    // screen, but not when their section is folded. All the labels share one parent, so their
    // frames can be compared directly.
    for (const auto& [name, value] : detailLabels_)
        for (const OneLineLabel* label : {name, value})
            if (label->isVisibleTo(this) && !label->text().isEmpty()) frames.push_back(label->geometry());
    int overlaps = 0;
    // Each pair is compared once: three labels lying on one another count as 3.
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = i + 1; j < frames.size(); ++j)
            if (frames[i].intersects(frames[j])) ++overlaps;
    return overlaps;
}

void InfoPanel::setZoom(int index, bool fit) {
    // Stored even while zooming is off, so the right button is marked again once setZoomable(true)
    // is called.
    zoomIndex_ = index;
    fit_ = fit;
    showZoom();
}

void InfoPanel::setZoomable(bool zoomable) {
    zoomable_ = zoomable;
    showZoom();
}

void InfoPanel::showZoom() {
    for (FlatButton* b : zoomButtons) {
        // Tags start at 0, so an index of −1 matches no button.
        b->setOn(zoomable_ && !fit_ && b->tag() == zoomIndex_);
        b->setEnabled(zoomable_);
    }
    fitButton->setOn(zoomable_ && fit_);
    fitButton->setEnabled(zoomable_);
}

void InfoPanel::setShownTag(int tag) {
    // The buttons carry 1 to 9, so a tag of 0 switches them all off.
    for (FlatButton* b : tagButtons) b->setOn(b->tag() == tag);
}

// The panel does not watch the settings: after a colour or name changes, the owner must call this
// again.
void InfoPanel::refreshColours() {
    for (FlatButton* b : tagButtons) {
        const int n = b->tag();
        const auto colour = Prefs::shared().colour(n);
        const QString name = colour ? colour->name : QString();
        b->setDot(colour ? std::optional<QColor>(colour->color()) : std::nullopt);
        b->setLabel(QString::number(n));
        b->setAccessibilityName(QStringLiteral("Tag ") + QString::number(n) + QStringLiteral(", ") + name);
        b->setToolTip(plainToolTip(QString::number(n) + QStringLiteral(" · ") + name));
    }
}
