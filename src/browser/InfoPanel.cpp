#include "browser/InfoPanel.h"
#include "browser/FullView.h"
#include "library/Palette.h"
#include "library/Prefs.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include "controls/FlatButton.h"
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QLabel* header(const QString& title) {
    auto* label = new QLabel(title);
    QFont f = label->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; padding-top: 8px;").arg(Theme::text3().name()));
    return label;
}

FlatButton* button(const QString& text) {
    auto* b = new FlatButton(text, FlatButton::Style::normal);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Rows of three equal buttons, 252 points wide.
QWidget* rows(const std::vector<FlatButton*>& buttons) {
    auto* body = new QWidget;
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    for (size_t i = 0; i < buttons.size(); i += 3) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        for (size_t j = i; j < std::min(buttons.size(), i + 3); ++j) row->addWidget(buttons[j], 1);
        auto* holder = new QWidget;
        holder->setLayout(row);
        holder->setFixedWidth(252);
        row->setContentsMargins(0, 0, 0, 0);
        v->addWidget(holder);
    }
    return body;
}
}  // namespace

HistogramView::HistogramView(QWidget* parent) : QWidget(parent) { setFixedSize(252, 90); }

void HistogramView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::bg());
    p.drawRoundedRect(rect(), 6, 6);
    if (bins.empty()) return;
    const double w = width() / double(bins.size());
    p.setBrush(Theme::text3());
    for (size_t i = 0; i < bins.size(); ++i) {
        const double h = std::clamp(double(bins[i]), 0.0, 1.0) * (height() - 8);
        p.drawRect(QRectF(i * w, height() - 4 - h, w, h));
    }
}

TagPill::TagPill(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("TagPill { background: rgba(0,0,0,170); border-radius: 12px; }"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(10, 4, 12, 4);
    h->setSpacing(8);
    bar_ = new QWidget;
    bar_->setFixedSize(4, 16);
    label_ = new QLabel;
    QFont f = label_->font();
    f.setPixelSize(12);
    f.setWeight(QFont::Medium);
    label_->setFont(f);
    label_->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::text().name()));
    h->addWidget(bar_);
    h->addWidget(label_);
    hide();
}

void TagPill::set(int tag) {
    const auto colour = tag >= 1 ? Prefs::shared().colour(tag) : std::nullopt;
    if (!colour) {
        label_->clear();
        hide();
        return;
    }
    bar_->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(colour->color().name()));
    label_->setText(colour->name + QStringLiteral("  ") + QString::number(tag));
    adjustSize();
    show();
}

InfoPanel::InfoPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("InfoPanel { background: %1; } QLabel { color: %2; }")
                      .arg(Theme::sidebar().name(), Theme::text2().name()));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* doc = new QWidget;
    auto* stack = new QVBoxLayout(doc);
    stack->setContentsMargins(14, 8, 14, 16);
    stack->setSpacing(6);
    scroll->setWidget(doc);

    stack->addWidget(header(QStringLiteral("Info")));
    auto* gridHolder = new QWidget;
    grid_ = new QGridLayout(gridHolder);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(12);
    grid_->setVerticalSpacing(5);
    stack->addWidget(gridHolder);

    stack->addWidget(header(QStringLiteral("Colour tag")));
    std::vector<FlatButton*> tagRow;
    for (int n = 1; n <= 9; ++n) {
        auto* b = button(QString::number(n));
        connect(b, &QAbstractButton::clicked, this, [this, n] { if (onTag) onTag(n); });
        tagButtons.push_back(b);
        tagRow.push_back(b);
    }
    auto* clear = button(QStringLiteral("0 \u00B7 Clear"));
    connect(clear, &QAbstractButton::clicked, this, [this] { if (onTag) onTag(0); });
    auto* edit = button(QStringLiteral("Edit colours\u2026"));
    connect(edit, &QAbstractButton::clicked, this, [this] { if (onEditColours) onEditColours(); });
    tagRow.push_back(clear);
    tagRow.push_back(edit);
    stack->addWidget(rows(tagRow));

    stack->addWidget(header(QStringLiteral("Zoom")));
    std::vector<FlatButton*> zoomRow;
    for (int i = 0; i < int(FullView::zooms.size()); ++i) {
        auto* b = button(QString::number(FullView::zooms[i]) + QStringLiteral("%"));
        connect(b, &QAbstractButton::clicked, this, [this, i] { if (onZoom) onZoom(i); });
        zoomButtons.push_back(b);
        zoomRow.push_back(b);
    }
    fitButton = button(QStringLiteral("Fill"));
    connect(fitButton, &QAbstractButton::clicked, this, [this] { if (onZoom) onZoom(std::nullopt); });
    zoomRow.push_back(fitButton);
    stack->addWidget(rows(zoomRow));

    stack->addWidget(header(QStringLiteral("Histogram")));
    histogram = new HistogramView;
    stack->addWidget(histogram);
    stack->addStretch(1);
    refreshColours();
}

void InfoPanel::setDetails(const std::vector<std::pair<QString, QString>>& rows) {
    while (detailLabels_.size() < rows.size()) {
        auto* name = new QLabel;
        auto* value = new QLabel;
        name->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::quiet().name()));
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const int row = int(detailLabels_.size());
        grid_->addWidget(name, row, 0, Qt::AlignRight | Qt::AlignTop);
        grid_->addWidget(value, row, 1, Qt::AlignLeft | Qt::AlignTop);
        detailLabels_.push_back({name, value});
    }
    for (size_t i = 0; i < detailLabels_.size(); ++i) {
        const bool shown = i < rows.size();
        detailLabels_[i].first->setVisible(shown);
        detailLabels_[i].second->setVisible(shown);
        if (shown) {
            detailLabels_[i].first->setText(rows[i].first);
            detailLabels_[i].second->setText(rows[i].second);
        }
    }
}

QStringList InfoPanel::shownDetails() const {
    QStringList out;
    for (const auto& [name, value] : detailLabels_)
        if (!name->isHidden()) out << name->text() + QStringLiteral("=") + value->text();
    return out;
}

void InfoPanel::setZoom(int index, bool fit) {
    for (int i = 0; i < int(zoomButtons.size()); ++i) zoomButtons[i]->setOn(!fit && i == index);
    fitButton->setOn(fit);
}

void InfoPanel::setShownTag(int tag) {
    for (int i = 0; i < int(tagButtons.size()); ++i) {
        tagButtons[i]->setOn(i + 1 == tag);
    }
}

void InfoPanel::refreshColours() {
    for (int i = 0; i < int(tagButtons.size()); ++i) {
        const int n = i + 1;
        const auto colour = Prefs::shared().colour(n);
        const QString name = colour ? colour->name : QString();
        tagButtons[i]->setLabel(QString::number(n) + (name.isEmpty() ? QString() : QStringLiteral(" \u00B7 ") + name));
        tagButtons[i]->setToolTip(QString::number(n) + QStringLiteral(" \u00B7 ") + name);
        tagButtons[i]->setAccessibilityName(QStringLiteral("Tag ") + QString::number(n) + QStringLiteral(", ") + name);
        tagButtons[i]->setDot(colour ? std::optional<QColor>(colour->color()) : std::nullopt);
    }
}
