/*
 * Shows either a waiting text or the running time of a recording, each in a label of its own with
 * the other hidden. Engine signals go through refresh() to apply(), which picks the form; while a
 * recording runs, tick() works out the time once a second from the start in shown_ and the clock.
 * updateTimer() keeps the timer going just while there is a start and the pill is visible, so
 * changes of state, showing and hiding all end there.
 */
#include "ui/frame/RecordingElapsedPill.h"

#include <chrono>
#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "app/RecordingState.h"
#include "format/UIFormat.h"
#include "recording/EngineStatus.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/StatusDot.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

constexpr int pillHeight = 22;

}  // namespace

RecordingElapsedPillView::RecordingElapsedPillView(RecordingState& state, QWidget* parent)
    : QWidget(parent), state_(state), now_([] { return std::chrono::system_clock::now(); }) {
    setObjectName("RecordingElapsedPill");
    setFixedHeight(pillHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    symbol_ = new StatusMarkView(this);
    waiting_ = new QLabel(this);
    waiting_->setTextFormat(Qt::PlainText);
    waiting_->setFont(Fonts::callout(QFont::DemiBold));
    time_ = new ElidingLabel(this);
    time_->setObjectName("recordingElapsedLabel");
    // Tabular digits: the width holds still as the seconds change.
    time_->setFont(Fonts::text(13, QFont::DemiBold));
    row->addWidget(symbol_, 0, Qt::AlignVCenter);
    row->addWidget(waiting_, 0, Qt::AlignVCenter);
    row->addWidget(time_, 0, Qt::AlignVCenter);
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    engine_ = state_.engine.connect([this](const EngineStatus&) { refresh(); });
    refresh();
}

RecordingElapsedPillView::~RecordingElapsedPillView() = default;

void RecordingElapsedPillView::setClock(std::function<Date()> now) {
    now_ = std::move(now);
    // Shows the new clock's time at once; without a start this does nothing.
    tick();
}

QString RecordingElapsedPillView::shownText() const { return shown_.start ? time_->text() : waiting_->text(); }

bool RecordingElapsedPillView::timerRunning() const { return timer_->isActive(); }

void RecordingElapsedPillView::refresh() { apply(RecordingElapsedPill::derive(RecordingElapsedPill::read(state_.engine())), false); }

// `force` applies an equal state again, which a palette change needs: the state is the same but
// its ink may resolve to another colour.
void RecordingElapsedPillView::apply(const RecordingElapsedPill::ViewState& next, bool force) {
    const bool first = !everApplied_ || force;
    everApplied_ = true;
    if (!first && next == shown_) return;
    shown_ = next;
    const bool running = next.start.has_value();
    const QColor ink = toolbarInkColor(next.ink, colorSchemeOf(this));
    // The running form pulses its symbol (the pulse itself stays off with reduce motion).
    symbol_->setSymbol(StatusSymbol{running ? "record.circle.fill" : "record.circle", ink, running}, 14);
    waiting_->setVisible(!running);
    time_->setVisible(running);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ink);
    waiting_->setPalette(palette);
    time_->setPalette(palette);
    if (running) {
        layout()->setSpacing(5);
        tick();
    } else {
        layout()->setSpacing(4);
        waiting_->setText(q(next.waitingText));
        setToolTip(q(next.help));
        setAccessibleName(q(next.accessible));
    }
    // Comes last, because it reads the start just stored in shown_.
    updateTimer();
}

void RecordingElapsedPillView::tick() {
    if (!shown_.start) return;
    // Worked out from the start each time instead of counted in ticks, so late ticks or time spent
    // hidden add no drift.
    const double elapsed = RecordingElapsedLabel::elapsed(*shown_.start, now_());
    const QString text = q(RecordingElapsedLabel::text(elapsed));
    if (text == time_->text()) return;
    time_->setText(text);
    setToolTip(q(RecordingElapsedLabel::help(elapsed)));
    setAccessibleName(q(RecordingElapsedLabel::accessible(elapsed)));
}

void RecordingElapsedPillView::updateTimer() {
    const bool wanted = shown_.start.has_value() && isVisible();
    // A running timer is left alone: start() would begin its interval anew, and frequent engine
    // signals could keep putting off the tick.
    if (wanted && !timer_->isActive()) timer_->start();
    if (!wanted && timer_->isActive()) timer_->stop();
}

void RecordingElapsedPillView::paintEvent(QPaintEvent* event) {
    ++paints_;
    QWidget::paintEvent(event);
}

void RecordingElapsedPillView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The text stood still while the timer was off, so it is brought up to date now instead of at
    // the first timeout a second later.
    tick();
    updateTimer();
}

void RecordingElapsedPillView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}

void RecordingElapsedPillView::changeEvent(QEvent* event) {
    // Forced, as the state itself has not changed. apply() sets the palettes of the labels and not
    // of the pill, so it does not set off this event again.
    if (event->type() == QEvent::PaletteChange && everApplied_) apply(shown_, true);
    QWidget::changeEvent(event);
}

}  // namespace velmorant
