/*
 * Implements the armed take bar and the replay angle picker, two widgets that follow the model
 * through subscriptions and hand the operator's choices back to it. The bar's refresh() reads the
 * pending source and drives three things from it: the texts, the countdown and the bar's coming
 * and going. The fade controls visibility, while the move only publishes a number through
 * arrival() and the onMove callback, leaving the placing to the owner. The picker keeps its title
 * current through signals but fills its menu just before it opens.
 */
#include "ui/switching/StagePieces.h"

#include <cmath>
#include <utility>

#include <QAccessible>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/ProgramState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "app/StreamsModel.h"
#include "app/SwitchingActions.h"
#include "app/SwitchingState.h"
#include "control/ArmedTakeController.h"
#include "control/OperatorActions.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/CountdownBar.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/OpacityFade.h"
#include "ui/kit/RoundedPanel.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/switching/model/StageTexts.h"

namespace velmorant {

// ---- The armed take bar

ArmedTakeBarView::ArmedTakeBarView(OperatorActions& actions, StreamsModel& streams, ProgramState& program,
                                   AppSettings& settings, Viewers viewers, QWidget* parent)
    : QWidget(parent), actions_(actions), streams_(streams), settings_(settings), viewers_(std::move(viewers)) {
    // Always the light appearance: black text on the caution colour.
    QPalette light = palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        light.setColor(role, Qt::black);
    light.setColor(QPalette::Button, QColor(246, 246, 246));
    light.setColor(QPalette::Base, Qt::white);
    setPalette(light);
    setMaximumWidth(maximumBarWidth);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The bar's face, with its shadow; the bar around it carries the fade, so the two effects
    // do not take each other's place.
    auto* surface = new RoundedPanel(14, [](const QWidget&) { return Theme::caution(); }, this);
    outer->addWidget(surface);
    auto* row = new QHBoxLayout(surface);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    // Created with the bar as parent, but adding it to the surface's layout makes the surface its
    // parent. The same holds for the other widgets put in this row.
    auto* icon = new QLabel(this);
    icon->setPixmap(SymbolIcon::pixmap("exclamationmark.triangle.fill", 22, Qt::black));
    hideFromAccessibility(icon);
    row->addWidget(icon);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    headline_ = new QLabel(this);
    headline_->setFont(Fonts::headline());
    detail_ = new QLabel(this);
    detail_->setFont(Fonts::subheadline());
    detail_->setWordWrap(true);
    auto* countRow = new QHBoxLayout;
    countRow->setSpacing(8);
    progress_ = new CountdownBar(this);
    progress_->setFixedWidth(160);
    progress_->setAccessibleName("Cancels in");
    countdown_ = new QLabel(this);
    countdown_->setFont(Fonts::caption());
    countRow->addWidget(progress_);
    countRow->addWidget(countdown_);
    countRow->addStretch();
    column->addWidget(headline_);
    column->addWidget(detail_);
    column->addLayout(countRow);
    row->addLayout(column, 1);
    row->addSpacing(8);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setToolTip("Cancel (Esc)");
    cancel_->setAccessibleDescription("Cancels the armed take");
    take_ = new QPushButton(this);
    QPalette red = take_->palette();
    red.setColor(QPalette::Button, Theme::onAirRed());
    red.setColor(QPalette::ButtonText, Qt::white);
    take_->setPalette(red);
    cancel_->setIcon(QIcon(SymbolIcon::pixmap("xmark", 14, Qt::black)));
    take_->setIcon(QIcon(SymbolIcon::pixmap("arrow.right", 14, Qt::white)));
    row->addWidget(cancel_);
    row->addWidget(take_);

    auto* shadow = new QGraphicsDropShadowEffect(surface);
    shadow->setColor(QColor(0, 0, 0, 64));
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 4);
    surface->setGraphicsEffect(shadow);

    // Hidden explicitly, so showing the parent does not bring up an empty bar. setArrived() also
    // relies on isHidden() to recognise a fresh arrival.
    hide();
    fade_ = new OpacityFade(this, motionSeconds);
    fade_->setFadesWithReduceMotion(true);
    // What places the bar hears when a fade-out has hidden it, as it does of each step of a move.
    connect(fade_->animation(), &QVariantAnimation::finished, this, [this] {
        if (onMove_) onMove_();
    });
    move_ = new QVariantAnimation(this);
    // Rounded rather than truncated, so that a product just under 150 still gives 150 ms.
    move_->setDuration(int(std::lround(motionSeconds * 1000)));
    move_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(move_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Stored before the callback runs, because whoever places the bar reads arrival() from
        // inside it.
        arrival_ = value.toDouble();
        if (onMove_) onMove_();
    });

    connect(cancel_, &QPushButton::clicked, this, [this] {
        // With a controller, the cancel goes through it, since it owns the armed take and its
        // countdown. Without one, clearing the pending source is enough: the subscription below
        // then calls refresh(), which takes the bar away.
        if (ArmedTakeController* armed = controller()) return armed->cancel();
        streams_.pendingProgramSource.set(std::nullopt);
    });
    connect(take_, &QPushButton::clicked, this, [this] { actions_.confirmPendingProgramSource(); });
    // The tick makes refresh() read the remaining time again four times a second. It counts
    // nothing itself, so a delayed tick does not make the countdown drift.
    tick_.setInterval(250);
    connect(&tick_, &QTimer::timeout, this, [this] { refresh(); });
    const auto later = [this](const auto&) { refresh(); };
    connections_.push_back(streams_.pendingProgramSource.connect(later));
    connections_.push_back(program.program.connect(later));
    connections_.push_back(program.programDelay.connect(later));
    connections_.push_back(settings_.programDelaySeconds.connect(later));
    // Picks up a take that was already armed before the bar was built, for which no change signal
    // would come.
    refresh();
}

ArmedTakeController* ArmedTakeBarView::controller() const {
    // Looked up on each call instead of being stored, so the bar follows a change of the current
    // controller. The result can be null, and callers check for that.
    return controller_ ? controller_ : ArmedTakeController::current();
}

// Safe to repeat at any time: the subscriptions, the timer and outside callers all use it, and a
// call with nothing changed restarts neither the tick nor a running move.
void ArmedTakeBarView::refresh() {
    const std::optional<ProgramSource> pending = streams_.pendingProgramSource();
    if (!pending) {
        tick_.stop();
        progress_->stop();
        // Forgets the source so that the next armed take writes its texts again. The labels
        // themselves are not cleared, so the bar keeps its wording while it fades out.
        shown_.reset();
        fade_->setShown(false);
        setArrived(false);
        return;
    }
    // These texts depend on the source alone and are set once per source. The detail line and
    // accessible name below also depend on delays and on-air status, so they are rewritten on
    // every refresh.
    if (shown_ != pending) {
        shown_ = pending;
        headline_->setText(QString::fromStdString(ArmedTakeTexts::headline(*pending)));
        take_->setText(QString::fromStdString(ArmedTakeTexts::takeTitle(*pending)));
        take_->setToolTip(QString::fromStdString(ArmedTakeTexts::takeHelp(*pending)));
    }
    detail_->setText(QString::fromStdString(
        ArmedTakeTexts::detail(viewers_.programIsOnAir(), viewers_.viewerDelaySeconds())));
    setAccessibleName(QString::fromStdString(
        ArmedTakeTexts::accessibilityLabel(*pending, settings_.programDelaySeconds())));
    const ArmedTakeController* armed = controller();
    // The controller's time counts only if it is armed for this same source. Otherwise, for
    // example when the pending source changes before the controller has caught up, the bar shows
    // the full time.
    const double left = armed && armed->armed() == pending ? armed->secondsLeft() : ArmedTakeController::autoCancelSeconds;
    // Takes the fraction left and the seconds it has to run. With half the time remaining, the bar
    // starts from 0.5 and runs down over that half.
    progress_->runDown(left / ArmedTakeController::autoCancelSeconds, left);
    countdown_->setText(QString::fromStdString(ArmedTakeController::countdownText(left)));
    if (!tick_.isActive()) tick_.start();
    // Must come before the fade: setArrived() tells a new arrival by the widget still being
    // hidden, and once the fade has shown it the move would no longer start from above the edge.
    setArrived(true);
    fade_->setShown(true);
}

// Steers the move toward its place (1) or above the edge (0). It does not show or hide the widget.
void ArmedTakeBarView::setArrived(bool arrived) {
    // A bar that has gone starts its next arrival above the edge.
    if (arrived && isHidden()) {
        move_->stop();
        arrival_ = 0;
    }
    // With reduce motion the bar never moves: it stays in its place and only fades.
    const bool reduceMotion = AccessibilitySettings::current().reduceMotion();
    const double target = arrived || reduceMotion ? 1.0 : 0.0;
    // A running move is judged by where it is heading, since arrival_ is then somewhere in
    // between. Without this, the refresh from a tick or signal during the move would stop it and
    // start it over.
    if (move_->state() == QAbstractAnimation::Running ? move_->endValue().toDouble() == target : arrival_ == target) return;
    move_->stop();
    // Reduce motion, or a window not on screen yet: in place (or gone) at once; the fade alone
    // decides what shows.
    if (reduceMotion || !window()->isVisible()) {
        // No animation runs on this path, so the placer has to be told here.
        arrival_ = target;
        if (onMove_) onMove_();
        return;
    }
    // Starts from the current position, so a take cancelled at 0.4 of the way in moves from 0.4
    // back to 0 without a jump.
    move_->setStartValue(arrival_);
    move_->setEndValue(target);
    move_->start();
}

QSize ArmedTakeBarView::sizeHint() const {
    const QSize hint = QWidget::sizeHint();
    // Caps only the width: a natural width of 700 is reported as 620, and the height is passed on
    // as it is.
    return {std::min(hint.width(), maximumBarWidth), hint.height()};
}

// ---- The replay angle picker

ReplayAnglePicker::ReplayAnglePicker(ReplayState& replay, SwitchingState& switching,
                                     ReplayActionsModel& replayActions, const AppSettings& settings, Select select,
                                     QWidget* parent)
    : QToolButton(parent),
      replay_(replay),
      switching_(switching),
      replayActions_(replayActions),
      settings_(settings),
      select_(std::move(select)) {
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIcon(QIcon(SymbolIcon::pixmap("camera.on.rectangle", 14, palette().color(QPalette::ButtonText))));
    setToolTip(QString::fromStdString(ReplayAngleMenu::help()));
    setAccessibleName("Camera angle");
    // One element to assistive technology: named "Camera angle", valued with the angle in use.
    ControlAccessibility& a11y = ControlAccessibility::of(this);
    a11y.role = QAccessible::ButtonMenu;
    // Gives assistive technology a way to open the menu, through the same showMenu() that the
    // button offers.
    a11y.actions = {{QAccessibleActionInterface::showMenuAction().toStdString(), [this] { showMenu(); }}};
    menu_ = new QMenu(this);
    // The menu stays empty until it is first opened or rebuildMenu() is called directly.
    connect(menu_, &QMenu::aboutToShow, this, [this] { rebuildMenu(); });
    setMenu(menu_);
    const auto later = [this](const auto&) { refreshTitle(); };
    connections_.push_back(replay_.replayAngle.connect(later));
    connections_.push_back(switching_.switcher.connect(later));
    // An input is an angle only while its own recording runs.
    connections_.push_back(replayActions_.replayAngles.connect(later));
    refreshTitle();
}

// Computed anew for each use, so the title and the menu both work from the current inputs and
// running recordings.
std::vector<SwitcherInputState> ReplayAnglePicker::choices() const {
    return switching_.replayAngleChoices(settings_, replayActions_.replayAngles());
}

void ReplayAnglePicker::refreshTitle() {
    const QString title =
        QString::fromStdString(replayAngleTitle(replayActions_.archive().has_value(), replay_.replayAngle(), choices()));
    setText(title);
    // Set together with the visible text, so the announced value matches what the button shows.
    ControlAccessibility::of(this).setValue(title.toStdString());
}

void ReplayAnglePicker::rebuildMenu() {
    // Clearing deletes the actions the menu owns, and their connections go with them, so reopening
    // the menu does not pile up handlers.
    menu_->clear();
    const std::optional<Uuid> inUse = replay_.replayAngle();
    for (const ReplayAngleItem& item : ReplayAngleMenu::items(settings_.replayIncludesProgram(), choices(), inUse)) {
        QAction* action = menu_->addAction(QString::fromStdString(item.title));
        action->setCheckable(true);
        action->setChecked(item.checked);
        // Copied out for the lambda to capture by value. The list of items is a temporary that is
        // gone by the time an action is triggered, so a reference to item would dangle.
        const std::optional<Uuid> choice = item.choice;
        connect(action, &QAction::triggered, this, [this, choice] {
            // The tick follows the model (the menu is rebuilt as it opens): leaving the angle in
            // use happens only by choosing another, and a refused choice leaves it where it was.
            if (const auto chosen = ReplayAngleMenu::choose(replay_.replayAngle(), choice))
                select_(*chosen);
        });
        if (item.dividerAfter) menu_->addSeparator();
    }
}

}  // namespace velmorant
