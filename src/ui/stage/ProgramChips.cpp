#include "ui/stage/ProgramChips.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/TranslucentSurface.h"

namespace velmorant {

namespace {

QFont chipFont(ClockChip::Face face, bool compact) {
    if (face == ClockChip::Face::clock) return compact ? Fonts::caption() : Fonts::callout();
    QFont font = compact ? Fonts::caption(QFont::Medium) : Fonts::callout(QFont::Medium);
    font.setFamily(Fonts::monospacedFamily);
    font.setStyleHint(QFont::Monospace);
    return font;
}

QFont bypassFont(bool small) { return small ? Fonts::caption(QFont::DemiBold) : Fonts::callout(QFont::DemiBold); }

constexpr int bypassPadX = 8, bypassPadY = 4, bypassIconGap = 4;

}  // namespace

// ---- ClockChip

ClockChip::ClockChip(Clocks& clocks, const char* name, std::string spokenPrefix, ClockLeafFunction text, Face face,
                     bool compact, QWidget* parent)
    : QWidget(parent), spokenPrefix_(std::move(spokenPrefix)), face_(face), label_(new PaintCounted<QLabel>) {
    setObjectName(name);
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(chipFont(face_, compact));
    label_->setStyleSheet("QLabel { color: white; }");
    label_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    surface_ = hudChip(label_, compact, std::nullopt, this);
    layout->addWidget(surface_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    binding_ = std::make_unique<ClockLeafBinding>(clocks, std::move(text), [this](const std::string& t) { apply(t); });
}

ClockChip::~ClockChip() = default;

void ClockChip::apply(const std::string& text) {
    const QString shown = QString::fromStdString(text);
    const QFontMetrics metrics(label_->font());
    const int width = metrics.horizontalAdvance(shown);
    if (width > width_ || label_->height() != metrics.height()) {
        // Grows to the widest text seen; a fixed size keeps the layouts around it untouched.
        width_ = std::max(width_, width);
        label_->setFixedSize(width_, metrics.height());
        surface_->layout()->invalidate();
        setFixedSize(layout()->sizeHint());
    }
    label_->setText(shown);
    setAccessibleName(QString::fromStdString(spokenPrefix_ + text));
    // Shown or hidden only when the text comes or goes, not on a tick.
    if (empty_ != text.empty()) {
        empty_ = text.empty();
        setHidden(*empty_);
    }
}

void ClockChip::refresh() { binding_->refresh(); }

std::string ClockChip::text() const { return binding_->text(); }

int ClockChip::paints() const { return label_->paints(); }

void ClockChip::setCompact(bool compact) {
    label_->setFont(chipFont(face_, compact));
    const int horizontal = compact ? 6 : 8, vertical = compact ? 2 : 4;
    surface_->layout()->setContentsMargins(horizontal, vertical, horizontal, vertical);
    width_ = 0;
    apply(binding_->text());
}

// ---- BypassChip

BypassChip::BypassChip(QWidget* parent) : QWidget(parent) {
    setObjectName("BypassChip");
    setAttribute(Qt::WA_TranslucentBackground);
    installMixerAccessibility();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int BypassChip::idealWidth(const Look& look) {
    const QFontMetrics metrics(bypassFont(look.small));
    const int icon = metrics.height();
    return 2 * bypassPadX + icon + bypassIconGap + metrics.horizontalAdvance(QString::fromStdString(look.content));
}

void BypassChip::setLook(Look look) {
    if (look == look_) return;
    const bool resized = look.content != look_.content || look.small != look_.small;
    look_ = std::move(look);
    setToolTip(QString::fromStdString(look_.help));
    setAccessibleName(QString::fromStdString(look_.content));
    if (resized) updateGeometry();
    update();
}

QString BypassChip::accessibleValueText() const {
    return look_.red ? QString::fromStdString(look_.redValue) : QString();
}

QSize BypassChip::sizeHint() const {
    const QFontMetrics metrics(bypassFont(look_.small));
    return {idealWidth(look_), metrics.height() + 2 * bypassPadY};
}

void BypassChip::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.fillPath(capsule, look_.red ? redFill() : Theme::caution());
    // The inner border: half a point of black at 20 %, inside the capsule.
    const QRectF inner = r.adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(QColor(0, 0, 0, 51), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);

    const QColor ink = look_.red ? QColor(Qt::white) : QColor(Qt::black);
    const QFont font = bypassFont(look_.small);
    const QFontMetrics metrics(font);
    const int icon = metrics.height();
    SymbolIcon::paint(painter, QRectF(bypassPadX, (r.height() - icon) / 2, icon, icon), "exclamationmark.triangle.fill",
                      ink);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(bypassPadX + icon + bypassIconGap, 0, r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromStdString(look_.content));
}

}  // namespace velmorant
