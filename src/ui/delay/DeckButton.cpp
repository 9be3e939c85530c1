#include "ui/delay/DeckButton.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {
constexpr int padding = 10;
constexpr int gap = 4;
}  // namespace

QColor onAirTint() { return Theme::onAirRed(); }

DeckButton::DeckButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    accessibility_ = AccessibilitySettings::current().connect([this](const AccessibilitySettings::Values&) {
        updatePulse();
    });
}

DeckButton::~DeckButton() = default;

void DeckButton::setVariants(std::vector<QString> titles, bool widthSymbol) {
    variants_ = std::move(titles);
    widthSymbol_ = widthSymbol;
    updateGeometry();
}

void DeckButton::setTitle(const QString& title) {
    if (title == text()) return;
    setText(title);
    update();
}

void DeckButton::setLook(const Look& look, bool animate) {
    if (look == look_) return;
    // The plain look eases as its face colour, so a chip coming on or going off Program blends too.
    const QColor plainFace = palette().color(QPalette::Button);
    const QColor from = shownFill_.isValid() ? shownFill_ : plainFace;
    const QColor to = look.fill.isValid() ? look.fill : plainFace;
    const bool symbolChanged = look.symbol != look_.symbol;
    look_ = look;
    if (fade_) fade_->stop();
    const bool ease = animate && !AccessibilitySettings::current().reduceMotion() && isVisible() && from != to;
    if (!ease) {
        shownFill_ = look.fill;
    } else {
        if (!fade_) {
            fade_ = new QVariantAnimation(this);
            fade_->setDuration(200);
            fade_->setEasingCurve(QEasingCurve::InOutQuad);
            connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
                shownFill_ = value.value<QColor>();
                update();
            });
            // At its end the look's own fill, none for the plain look (drawn with its border).
            connect(fade_, &QVariantAnimation::finished, this, [this] {
                shownFill_ = look_.fill;
                update();
            });
        }
        fade_->setStartValue(from);
        fade_->setEndValue(to);
        fade_->start();
    }
    if (symbolChanged) updateGeometry();
    update();
}

void DeckButton::setPulse(bool wanted) {
    pulseWanted_ = wanted;
    updatePulse();
}

bool DeckButton::pulseRunning() const { return pulse_ && pulse_->state() == QAbstractAnimation::Running; }

void DeckButton::updatePulse() {
    const bool run = pulseWanted_ && isVisible() && !AccessibilitySettings::current().reduceMotion();
    if (!run) {
        if (pulse_) pulse_->stop();
        if (symbolOpacity_ != 1) symbolOpacity_ = 1, update();
        return;
    }
    if (!pulse_) {
        pulse_ = new QVariantAnimation(this);
        pulse_->setDuration(1000);
        pulse_->setKeyValueAt(0, 1.0);
        pulse_->setKeyValueAt(0.5, 0.35);
        pulse_->setKeyValueAt(1, 1.0);
        pulse_->setLoopCount(-1);
        connect(pulse_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            symbolOpacity_ = value.toDouble();
            update();
        });
    }
    if (pulse_->state() != QAbstractAnimation::Running) pulse_->start();
}

void DeckButton::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    updatePulse();
}

void DeckButton::hideEvent(QHideEvent* event) {
    QAbstractButton::hideEvent(event);
    updatePulse();
}

QSize DeckButton::sizeHint() const {
    const QFontMetrics metrics(font());
    int label = metrics.horizontalAdvance(text());
    for (const QString& title : variants_) label = std::max(label, metrics.horizontalAdvance(title));
    const bool symbol = widthSymbol_ || !look_.symbol.empty();
    if (symbol) label += metrics.height() + gap;
    label = std::max(label, minimumLabel_);
    return {2 * padding + label, metrics.height() + 10};
}

bool DeckButton::hitButton(const QPoint& pos) const { return !refuses_ && QAbstractButton::hitButton(pos); }

void DeckButton::keyPressEvent(QKeyEvent* event) {
    if (refuses_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void DeckButton::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const double radius = capsule_ ? bounds.height() / 2 : 6;
    QColor ink = look_.ink.isValid() ? look_.ink : palette().color(QPalette::ButtonText);
    if (shownFill_.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? shownFill_.darker(115) : shownFill_);
    } else {
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.setBrush(isDown() ? palette().color(QPalette::Midlight) : palette().color(QPalette::Button));
    }
    if (!isEnabled()) ink = palette().color(QPalette::Disabled, QPalette::ButtonText);
    painter.drawRoundedRect(bounds, radius, radius);
    if (look_.outline.isValid() && look_.outlineWidth > 0) {
        painter.setPen(QPen(look_.outline, look_.outlineWidth));
        painter.setBrush(Qt::NoBrush);
        const double inset = look_.outlineWidth / 2;
        const QRectF edge = bounds.adjusted(inset, inset, -inset, -inset);
        const double r = capsule_ ? edge.height() / 2 : 6;
        painter.drawRoundedRect(edge, r, r);
    }
    const QFontMetrics metrics(font());
    const int icon = look_.symbol.empty() ? 0 : metrics.height();
    const int labelWidth = (icon ? icon + gap : 0) + metrics.horizontalAdvance(text());
    double x = (width() - labelWidth) / 2.0;
    if (icon) {
        QColor symbolInk = ink;
        symbolInk.setAlphaF(symbolInk.alphaF() * symbolOpacity_);
        SymbolIcon::paint(painter, QRectF(x, (height() - icon) / 2.0, icon, icon), look_.symbol, symbolInk);
        x += icon + gap;
    }
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace velmorant
