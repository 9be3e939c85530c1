/*
 * Draws the buttons and corner badges of the edit and clip groups and keeps them current. The
 * state setters return early when nothing has changed; otherwise they store the new state before
 * updating what depends on it. That order matters for the badges with text: `present` calls
 * `place`, which sizes the badge from `sizeHint`, and that reads the stored text. A badge follows
 * its anchor through an event filter.
 */
#include "ui/editpoints/PointControls.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionButton>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

namespace {

/// The capsule of a badge: `fill`, and `text` centred in `ink`.
void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill, const QString& text, const QColor& ink,
                  const std::optional<QColor>& edge = std::nullopt) {
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = rect.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    if (edge) {
        painter.setPen(QPen(*edge, 1));
        painter.setBrush(Qt::NoBrush);
        // A 1 px pen is centred on its path, so the half-pixel inset keeps the stroke inside the
        // badge; for a rect 16 px high the radius goes from 8 to 7.5.
        const QRectF inside = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(inside, inside.height() / 2, inside.height() / 2);
    }
    painter.setPen(ink);
    painter.drawText(rect, Qt::AlignCenter, text);
}

QFont badgeFont() { return Theme::TypeScale::caption(); }

}  // namespace

// ---- Ink

void applyInkWhenEnabled(QWidget* widget, QPalette::ColorRole role, const std::optional<QColor>& ink) {
    // Starts from the parent's palette, not the widget's own, so an ink set earlier doesn't carry
    // over. The Disabled group is left untouched below, and Qt draws a disabled widget from that
    // group.
    QPalette palette = widget->parentWidget() ? widget->parentWidget()->palette() : QPalette();
    if (ink) {
        palette.setColor(QPalette::Active, role, *ink);
        palette.setColor(QPalette::Inactive, role, *ink);
    }
    // Avoids needless palette change events. Equal colours are not enough: with no ink wanted, a
    // widget that still holds a palette of its own must go on to the reset, where an empty palette
    // makes it inherit again.
    if (palette == widget->palette() && widget->testAttribute(Qt::WA_SetPalette) == bool(ink)) return;
    if (ink) widget->setPalette(palette);
    else widget->setPalette(QPalette());
}

// ---- StableLabelButton

namespace {
constexpr int labelPaddingX = 10;
}

StableLabelButton::StableLabelButton(QWidget* parent) : QPushButton(parent) {
    labelView_ = new StableLabelView(this);
    labelView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StableLabelButton::setLabel(StableLabel label) {
    if (label.current == label_.current && label.variants == label_.variants) return;
    label_ = label;
    labelView_->setLabel(std::move(label));
    // Layouts must ask for the size hint again, since the fixed size policy follows it. Centring
    // can't be left to `resizeEvent`, which doesn't come when the button keeps its size.
    updateGeometry();
    centreLabel();
}

void StableLabelButton::setInk(const std::optional<QColor>& ink) { applyInkWhenEnabled(labelView_, QPalette::WindowText, ink); }

QSize StableLabelButton::sizeHint() const {
    const QSize content = labelView_->sizeHint();
    QStyleOptionButton option;
    option.initFrom(this);
    const QSize frame = style()->sizeFromContents(QStyle::CT_PushButton, &option,
                                                  QSize(content.width() + 2 * labelPaddingX, content.height()), this);
    // The style has added its frame to the label plus 10 px on either side, so a label 60 wide
    // went in as 80. This raises the height to at least a plain push button's; the 0 leaves the
    // width alone.
    return frame.expandedTo(QSize(0, QPushButton::sizeHint().height()));
}

void StableLabelButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    centreLabel();
}

void StableLabelButton::centreLabel() {
    labelView_->resize(labelView_->sizeHint());
    labelView_->move((width() - labelView_->width()) / 2, (height() - labelView_->height()) / 2);
}

// ---- PointButton

PointButton::PointButton(std::string title, std::string key, Theme::Role role, std::function<void()> action,
                         QWidget* parent)
    : QPushButton(QString::fromStdString(title), parent), title_(std::move(title)), role_(role) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(QString::fromStdString(EditPointsRules::pointHelp(title_, key)));
    setAccessibleName(QString::fromStdString(title_));
    ControlAccessibility& a11y = ControlAccessibility::of(this);
    a11y.hint = EditPointsRules::pointHint(title_);
    // Matches the initial `isSet_`; calling `setIsSet(false)` on a new button returns early and
    // would not set this value.
    a11y.setValue(EditPointsRules::pointValue(false));
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

void PointButton::setIsSet(bool isSet) {
    if (isSet == isSet_) return;
    isSet_ = isSet;
    ControlAccessibility::of(this).setValue(EditPointsRules::pointValue(isSet_));
    applyInk();
}

void PointButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    // The role's ink follows the appearance the button is drawn in.
    if (event->type() == QEvent::ParentChange) applyInk();
}

void PointButton::applyInk() {
    applyInkWhenEnabled(this, QPalette::ButtonText,
                        isSet_ ? std::optional<QColor>(RoleInk{role_}.resolve(this)) : std::nullopt);
}

// ---- CornerBadge

CornerBadge::CornerBadge(QWidget* anchor, int dx, int dy, QWidget* parent)
    : QWidget(parent), anchor_(anchor), dx_(dx), dy_(dy) {
    anchor_->installEventFilter(this);
    // An explicit hide keeps the badge hidden when its parent is shown, until `present` reveals
    // it.
    hide();
}

void CornerBadge::place() {
    const QSize size = sizeHint();
    resize(size);
    const QRect corner = anchor_->geometry();
    // `QRect::right()` is left + width - 1, hence the + 1. For an anchor at x 100 and 60 wide, dx
    // 8 and a badge 30 wide, x is 159 + 1 + 8 - 30 = 138, so the badge ends 8 px past the anchor.
    // dy is subtracted because y grows downwards.
    move(corner.right() + 1 + dx_ - size.width(), corner.top() - dy_);
    raise();
}

void CornerBadge::present(bool shown) {
    if (!shown) {
        hide();
        return;
    }
    place();
    show();
    // A visible badge whose size and position stay the same gets no repaint from the calls above,
    // so new text needs this one.
    update();
}

bool CornerBadge::eventFilter(QObject* watched, QEvent* event) {
    if (watched == anchor_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) place();
    return false;
}

void CornerBadge::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter painter(this);
    paintBadge(painter);
}

// ---- AirDeadlineBadgeView

AirDeadlineBadgeView::AirDeadlineBadgeView(QWidget* anchor, QWidget* parent) : CornerBadge(anchor, 8, 8, parent) {
    setObjectName("AirDeadlineBadge");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(badgeFont());
}

void AirDeadlineBadgeView::setDeadline(std::optional<EditPointsRules::AirDeadline> deadline) {
    if (deadline == deadline_) return;
    deadline_ = std::move(deadline);
    // Without a deadline the old texts stay on the hidden badge; the next deadline replaces them
    // before it is shown.
    if (deadline_) {
        setToolTip(QString::fromStdString(deadline_->help));
        setAccessibleName(QString::fromStdString(deadline_->accessibilityLabel));
    }
    present(deadline_.has_value());
}

QSize AirDeadlineBadgeView::sizeHint() const {
    const QFontMetrics metrics(font());
    const QString text = deadline_ ? QString::fromStdString(deadline_->text) : QString();
    return {metrics.horizontalAdvance(text) + 8, metrics.height() + 2};
}

void AirDeadlineBadgeView::paintBadge(QPainter& painter) {
    if (!deadline_) return;
    const ColorScheme scheme = colorSchemeOf(this);
    using Fill = EditPointsRules::AirDeadline::Fill;
    QColor fill;
    switch (deadline_->fill) {
        case Fill::onAir: fill = Theme::color(Theme::Role::onAir); break;
        case Fill::caution: fill = Theme::color(Theme::Role::caution); break;
        case Fill::faint:
            fill = Theme::secondary(scheme);
            fill.setAlphaF(0.15f);
            break;
    }
    const QColor ink = deadline_->whiteText ? QColor(Qt::white) : Theme::secondary(scheme);
    paintCapsule(painter, rect(), fill, QString::fromStdString(deadline_->text), ink);
}

// ---- InBehindProgramBadgeView

InBehindProgramBadgeView::InBehindProgramBadgeView(QWidget* anchor, QWidget* parent)
    : CornerBadge(anchor, 5, 5, parent) {
    setObjectName("InBehindProgramBadge");
    setToolTip(EditPointsRules::inBehindProgramText);
    setAccessibleName(EditPointsRules::inBehindProgramText);
}

void InBehindProgramBadgeView::setShown(bool shown) {
    // `isVisibleTo` tells whether the badge would show along with its parent, so the comparison
    // holds while the parent is hidden. `isVisible` would be false then, and `setShown(false)`
    // would leave the badge to appear with the parent.
    if (shown != isVisibleTo(parentWidget())) present(shown);
}

QSize InBehindProgramBadgeView::sizeHint() const {
    const int side = QFontMetrics(badgeFont()).height();
    return {side, side};
}

void InBehindProgramBadgeView::paintBadge(QPainter& painter) {
    SymbolIcon::paint(painter, QRectF(rect()), "exclamationmark.triangle.fill", Theme::caution());
}

// ---- ExportsBadgeView

ExportsBadgeView::ExportsBadgeView(QWidget* anchor, QWidget* parent) : CornerBadge(anchor, 6, 6, parent) {
    setObjectName("ExportsBadge");
    hideFromAccessibility(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(badgeFont());
}

void ExportsBadgeView::setText(std::optional<std::string> text) {
    if (text == text_) return;
    text_ = std::move(text);
    present(text_.has_value());
}

QSize ExportsBadgeView::sizeHint() const {
    const QFontMetrics metrics(font());
    const QString text = text_ ? QString::fromStdString(*text_) : QString();
    // Never narrower than it is tall, so a short count gets a circle: text 6 wide at height 16
    // gives max(14, 16) = 16, while text 12 wide gives 20.
    return {std::max(metrics.horizontalAdvance(text) + 8, metrics.height()), metrics.height()};
}

void ExportsBadgeView::paintBadge(QPainter& painter) {
    if (!text_) return;
    paintCapsule(painter, rect(), saveClipColor(), QString::fromStdString(*text_), Qt::white,
                 palette().color(QPalette::Window));
}

QColor saveClipColor() { return QColor::fromRgb(0, 100, 110); }

}  // namespace velmorant
