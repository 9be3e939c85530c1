#include "ui/frame/StreamControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include "app/Clocks.h"
#include "app/StreamingState.h"
#include "control/OperatorActions.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/CapsuleButton.h"
#include "ui/kit/model/DisplayTitles.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/KeepsFocusAcrossRestyle.h"
#include "ui/kit/StatusDot.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

using Status = StreamControls::Status;

constexpr int destinationMaximumWidth = 140;

}  // namespace

StreamControlsView::StreamControlsView(OperatorActions& actions, StreamingState& streaming, Clocks& clocks,
                                       AppSettings& settings, DeckShellActions shell, QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      streaming_(streaming),
      clocks_(clocks),
      settings_(settings),
      shell_(std::move(shell)) {
    setObjectName("StreamControls");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    // The status button: whatever it shows, it opens the stream tab.
    status_ = new QWidget(this);
    status_->setObjectName("streamStatus");
    status_->setCursor(Qt::PointingHandCursor);
    status_->setFocusPolicy(Qt::TabFocus);
    status_->installEventFilter(this);
    auto* statusRow = new QHBoxLayout(status_);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    spinner_ = new BusyIndicator(status_);
    dot_ = new StatusMarkView(status_);
    failedSymbol_ = new StatusMarkView(status_);
    statusLabel_ = new ElidingLabel(status_);
    statusLabel_->setFont(Fonts::callout());
    liveText_ = new ElidingLabel(status_);
    liveText_->setObjectName("streamLiveText");
    liveText_->setFont(Fonts::callout());
    for (QWidget* part : {static_cast<QWidget*>(spinner_), static_cast<QWidget*>(dot_),
                          static_cast<QWidget*>(failedSymbol_), static_cast<QWidget*>(statusLabel_),
                          static_cast<QWidget*>(liveText_)}) {
        statusRow->addWidget(part, 0, Qt::AlignVCenter);
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    row->addWidget(status_);

    setUp_ = new CapsuleButton("Set Up Stream\u2026", this);
    setUp_->setSymbol("dot.radiowaves.left.and.right");
    goLive_ = new CapsuleButton("Go Live", this);
    goLive_->setObjectName("goLive");
    goLive_->setSymbol("dot.radiowaves.left.and.right");
    goLive_->setTint(Theme::onAirRed());
    goLive_->setProminent(glassStyleBranch(true) == ToolbarButtonStyle::borderedProminent);
    goLive_->setAccessibleName("Go Live");
    reconnect_ = new CapsuleButton("Reconnect", this);
    reconnect_->setSymbol("arrow.clockwise");
    endStream_ = new CapsuleButton("End Stream", this);
    endStream_->setObjectName("endStream");
    endStream_->setSymbol("stop.fill");
    endStream_->setAccessibleName("End Stream");
    for (CapsuleButton* button : {setUp_, goLive_, reconnect_, endStream_}) {
        button->setFont(Fonts::callout());
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(button);
    }
    focusKeeper_ = new KeepsFocusAcrossRestyle(goLive_, true);

    connect(setUp_, &QAbstractButton::clicked, this, [this] {
        if (shell_.openTab) shell_.openTab(ShelfTab::stream);
    });
    connect(goLive_, &QAbstractButton::clicked, this, [this] { actions_.goLiveRequested(); });
    connect(reconnect_, &QAbstractButton::clicked, this, [this] { actions_.deckReconnectStream(); });
    connect(endStream_, &QAbstractButton::clicked, this, [this] { actions_.endStreamRequested(); });

    stream_ = streaming_.stream.connect([this](const StreamStatus&) { refresh(); });
    confirm_ = settings_.confirmBeforeStopStream.connect([this](const bool&) { refresh(); });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refresh();
}

StreamControlsView::~StreamControlsView() = default;

void StreamControlsView::refresh() {
    apply(StreamControls::derive(StreamControls::read(streaming_, settings_)), false);
}

void StreamControlsView::apply(const StreamControls::ViewState& next, bool force) {
    const bool first = !everApplied_ || force;
    everApplied_ = true;
    if (!first && next == shown_) return;
    const StreamControls::ViewState was = shown_;
    shown_ = next;

    if (first || next.status != was.status || next.statusText != was.statusText) {
        const bool live = next.status == Status::live;
        const bool setUp = next.status == Status::setUp;
        status_->setVisible(!setUp);
        setUp_->setVisible(setUp);
        spinner_->setVisible(next.spinner);
        dot_->setVisible(live);
        if (live) dot_->setDot(StatusDot{Theme::onAir(), true, true});
        failedSymbol_->setVisible(next.status == Status::failed);
        statusLabel_->setVisible(!live && !setUp);
        liveText_->setVisible(live);
        // The destination's name is kept short; its help and spoken label carry it whole.
        if (next.status == Status::destination) {
            statusLabel_->setElideMode(Qt::ElideRight);
            statusLabel_->setMaximumWidth(destinationMaximumWidth);
        } else {
            statusLabel_->setElideMode(Qt::ElideNone);
            statusLabel_->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        statusLabel_->setText(q(next.statusText));
        statusLabel_->setToolTip(q(next.statusText));
    }
    if (first || next.statusHelp != was.statusHelp) {
        status_->setToolTip(q(next.statusHelp));
        setUp_->setToolTip(q(next.statusHelp));
    }
    if (first || next.statusAccessible != was.statusAccessible) {
        status_->setAccessibleName(q(next.statusAccessible));
        setUp_->setAccessibleName(q(next.statusAccessible));
    }
    goLive_->setVisible(next.goLive);
    reconnect_->setVisible(next.reconnect);
    endStream_->setVisible(next.endStream);
    if (first || next.goLiveHelp != was.goLiveHelp) goLive_->setToolTip(q(next.goLiveHelp));
    if (first || next.endStreamHelp != was.endStreamHelp) endStream_->setToolTip(q(next.endStreamHelp));
    if (first || next.reconnectHelp != was.reconnectHelp) reconnect_->setToolTip(q(next.reconnectHelp));
    focusKeeper_->setProminent(next.goLive);
    applyInks();

    // Only the live text follows the clock, and only while it shows.
    if (next.status == Status::live) {
        if (!clock_.connected()) clock_ = clocks_.connect(ClocksSnapshot::Field::streamElapsedSeconds, [this] { refreshLiveText(); });
        refreshLiveText();
    } else {
        clock_.disconnect();
    }
}

void StreamControlsView::refreshLiveText() {
    const double elapsed = clocks_.streamElapsedSeconds();
    const QString text = q(StreamLiveText::text(elapsed, shown_.destinationName));
    if (text == liveText_->text()) return;
    liveText_->setText(text);
    const QString spoken = q(StreamLiveText::accessibleText(elapsed, shown_.destinationName));
    liveText_->setAccessibleName(spoken);
    status_->setAccessibleName(spoken);
}

void StreamControlsView::applyInks() {
    const ColorScheme scheme = colorSchemeOf(this);
    QPalette palette = statusLabel_->palette();
    palette.setColor(QPalette::WindowText, toolbarInkColor(shown_.statusInk, scheme));
    statusLabel_->setPalette(palette);
    failedSymbol_->setSymbol(StatusSymbol{"exclamationmark.triangle.fill", toolbarInkColor(ToolbarInk::caution, scheme)});
    QPalette end = endStream_->palette();
    end.setColor(QPalette::ButtonText, toolbarInkColor(ToolbarInk::destructive, scheme));
    endStream_->setPalette(end);
}

void StreamControlsView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && everApplied_) applyInks();
    QWidget::changeEvent(event);
}

bool StreamControlsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == status_) {
        const bool click = event->type() == QEvent::MouseButtonRelease &&
                           static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool key = event->type() == QEvent::KeyPress &&
                         (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space ||
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return);
        if (click || key) {
            if (shell_.openTab) shell_.openTab(ShelfTab::stream);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::WindowText), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.drawArc(box, -angle_ * 16, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A still arc while reduce motion is on.
    if (!timer_ && !AccessibilitySettings::current().reduceMotion()) timer_ = startTimer(80);
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    if (timer_) killTimer(timer_);
    timer_ = 0;
    QWidget::hideEvent(event);
}

void BusyIndicator::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_) return QWidget::timerEvent(event);
    angle_ = (angle_ + 30) % 360;
    update();
}

}  // namespace velmorant
