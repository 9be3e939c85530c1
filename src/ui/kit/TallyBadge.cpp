/*
 * Draws the state that TallyBadge::derive computes from the badge, the clock, the accessibility
 * settings and the colour scheme. A new badge, changed settings, a palette change and a timer tick
 * all go through refresh, which stores the new state, passes it on to the pulse, accessibility and
 * layout, then arms the next tick. Painting reads the stored state and keeps the drawn picture in
 * layer_.
 */
#include "ui/kit/TallyBadge.h"

#include <chrono>

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/PulseAnimation.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {
constexpr int horizontalPadding = 8;
constexpr int badgeIconGap = 4;

QFont fontFor(const TallyBadge::ViewState& state, bool compact) {
    if (state.capsule) return compact ? Fonts::caption(QFont::DemiBold) : Fonts::callout(QFont::DemiBold);
    return compact ? Fonts::caption() : Fonts::subheadline();
}
}  // namespace

TallyBadgeView::TallyBadgeView(QWidget* parent) : QWidget(parent), now_([] { return std::chrono::system_clock::now(); }) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tick_.setSingleShot(true);
    connect(&tick_, &QTimer::timeout, this, [this] { refresh(); });
    pulse_ = new PulseAnimation(this);
    accessibility_ = AccessibilitySettings::current().connect([this](const auto&) { refresh(); });
    // refresh uses now_ and pulse_, so both must be set before this first call.
    refresh();
}

void TallyBadgeView::setBadge(TallyBadge badge) {
    if (badge == badge_) return;
    badge_ = std::move(badge);
    refresh();
}

bool TallyBadgeView::isPulsing() const { return pulse_->isRunning(); }

std::optional<int> TallyBadgeView::nextTickMilliseconds() const {
    if (!tick_.isActive()) return std::nullopt;
    // The full wait the timer was started with, not the time left.
    return tick_.interval();
}

void TallyBadgeView::refresh() {
    auto next = TallyBadge::derive(badge_, now_(), AccessibilitySettings::current().values(), colorSchemeOf(this));
    // Text, capsule and height feed sizeHint; a change of colour alone repaints without a new
    // layout pass.
    const bool sizeChanged = next.text != state_.text || next.capsule != state_.capsule || next.height != state_.height;
    const bool changed = !(next == state_);
    state_ = std::move(next);
    pulse_->setWanted(state_.pulses);
    if (changed) {
        setToolTip(QString::fromStdString(state_.toolTip));
        setAccessibleName(QString::fromStdString(state_.accessibleName));
        setAccessibleDescription(QString::fromStdString(state_.toolTip));
        // One element: the title as its name, the help as its hint, the hold time as its value.
        ControlAccessibility& accessibility = ControlAccessibility::of(this);
        accessibility.role = state_.capsule ? QAccessible::Indicator : QAccessible::StaticText;
        accessibility.hint = state_.toolTip;
        accessibility.setValue(state_.accessibleValue);
        if (sizeChanged) updateGeometry();
        update();
    }
    // Runs even when nothing changed: the timer is single shot and would otherwise stop after this
    // tick.
    scheduleTick();
}

void TallyBadgeView::scheduleTick() {
    if (!state_.timerRuns) {
        tick_.stop();
        return;
    }
    // The next whole second counted from the hold's start.
    const auto since = *badge_.holdSince;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now_() - since).count();
    // At 2300 ms into the hold the wait is 1000 - 300 = 700, which lands on second 3; counting
    // from the start keeps late ticks from adding up. On an exact second it is 1000, not 0. A
    // start still in the future gives a negative elapsed, and the wait runs up to it.
    const int64_t wait = elapsed < 0 ? -elapsed : 1000 - elapsed % 1000;
    // With the cap, a start 5000 ms ahead is looked at again after 1000, and the value fits an
    // int.
    tick_.start(int(std::min<int64_t>(wait, 1000)));
}

QSize TallyBadgeView::sizeHint() const {
    const QFontMetrics metrics(fontFor(state_, badge_.compact));
    const int iconSize = metrics.height();
    const int textWidth = metrics.horizontalAdvance(QString::fromStdString(state_.text));
    // With a font height of 16 and text 60 wide this is 16 + 4 + 60 = 80, or 96 with a capsule's
    // padding.
    const int width = iconSize + badgeIconGap + textWidth;
    if (state_.capsule) return {width + 2 * horizontalPadding, state_.height};
    return {width, metrics.height()};
}

void TallyBadgeView::changeEvent(QEvent* event) {
    // The state holds colours derived for the colour scheme, so they are derived again.
    if (event->type() == QEvent::PaletteChange) refresh();
    QWidget::changeEvent(event);
}

void TallyBadgeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Set on the widget's painter and not in the layer, so that pulsing leaves the cached picture
    // valid.
    painter.setOpacity(pulse_->opacity());
    const QFont font = fontFor(state_, badge_.compact);
    // The badge sits over the Program monitor, so it repaints with every picture, and while it
    // pulses only its opacity changes: drawn once, blitted after.
    layer_.paint(painter, size(), devicePixelRatioF(), std::pair(state_, font.key()), [&](QPainter& layer) {
        layer.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics metrics(font);
        const QRectF bounds = rect();
        double x = 0;
        if (state_.capsule) {
            const double radius = bounds.height() / 2;
            QPainterPath capsule;
            capsule.addRoundedRect(bounds, radius, radius);
            layer.fillPath(capsule, state_.fill);
            if (state_.ring) {
                layer.setPen(QPen(Qt::white, 1));
                const QRectF ring = bounds.adjusted(2.5, 2.5, -2.5, -2.5);
                layer.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
            }
            x = horizontalPadding;
        }
        const double iconSize = metrics.height();
        const double top = (bounds.height() - iconSize) / 2;
        SymbolIcon::paint(layer, QRectF(x, top, iconSize, iconSize), state_.symbol, state_.foreground);
        layer.setFont(font);
        layer.setPen(state_.foreground);
        layer.drawText(QRectF(x + iconSize + badgeIconGap, 0, bounds.width(), bounds.height()),
                       Qt::AlignVCenter | Qt::AlignLeft, QString::fromStdString(state_.text));
    });
}

}  // namespace velmorant
