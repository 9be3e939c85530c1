/*
 * Builds the widgets of all three forms once and afterwards only shows, hides and refills them. A
 * change in the media, program or recording state, or a new fold step, leads to refresh(), which
 * takes a snapshot with read(), stops if it equals the one last applied, and otherwise hands it to
 * the apply and fill methods. Media position ticks bypass that path and touch only the time widget
 * and the icon menu's time line. User input goes out through the operator actions or the play
 * callback, and the display follows when the state reports the change.
 */
#include "ui/commandstrip/NowPlaying.h"

#include <cmath>

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Clocks.h"
#include "app/MediaPlayButton.h"
#include "app/MediaState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "control/OperatorActions.h"
#include "media/MediaPlayerStatus.h"
#include "ui/commandstrip/NowPlayingTime.h"
#include "ui/editpoints/EditPointsGroup.h"
#include "ui/editpoints/PointControls.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/RoundedPanel.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

// The slider holds integers, so a volume from 0 to 1 is scaled by this: 0.375 is position 375.
constexpr int sliderSteps = 1000;

// The panel's fill, opaque, so that the time drawn over it can be opaque too: a tick then
// repaints the time alone, not the panel under it.
QColor panelFill(const QPalette& palette) {
    const QColor base = palette.color(QPalette::Window), ink = palette.color(QPalette::WindowText);
    // Six percent of the text colour goes into the window colour: black on white gives 0.94 per
    // channel, white on black 0.06, so the panel stands out in light and dark schemes alike.
    constexpr double share = 0.06;
    return QColor::fromRgbF(float(base.redF() * (1 - share) + ink.redF() * share),
                            float(base.greenF() * (1 - share) + ink.greenF() * share),
                            float(base.blueF() * (1 - share) + ink.blueF() * share));
}

QToolButton* makeIconButton(QWidget* parent, const char* objectName) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

// A menu button without the arrow of a menu.
void withoutMenuIndicator(QToolButton* button) {
    // With InstantPopup a press opens the menu directly, so these buttons need no clicked handler.
    button->setPopupMode(QToolButton::InstantPopup);
    button->setStyleSheet("QToolButton::menu-indicator { image: none; width: 0px; }");
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The references are kept and read again on later signals and clicks, so the objects behind them
// must outlive this widget. `playPause` is called without a check and must hold a callable.
// `recording` is needed only for its change signal and is not stored.
NowPlaying::NowPlaying(OperatorActions& actions, const ProgramStatusQueries& status, MediaState& media,
                       ProgramState& program, RecordingState& recording, Clocks& clocks,
                       std::function<void()> playPause, StripStep step, QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      status_(status),
      media_(media),
      program_(program),
      clocks_(clocks),
      playPause_(std::move(playPause)),
      step_(step) {
    setObjectName("NowPlaying");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // One container that keeps its children; its value names the item.
    auto& record = ControlAccessibility::of(this);
    record.role = QAccessible::Grouping;
    setAccessibleName("Now Playing");

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The wide form's rounded panel.
    wide_ = new RoundedPanel(8, [](const QWidget& panel) { return panelFill(panel.palette()); }, this);
    wide_->setMaximumWidth(280);
    auto* wideRow = new QHBoxLayout(wide_);
    wideRow->setContentsMargins(8, 1, 8, 1);
    wideRow->setSpacing(8);

    titleColumn_ = new QWidget(wide_);
    titleColumn_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(titleColumn_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    name_ = new ElidingLabel(titleColumn_);
    // Eliding in the middle keeps both the start and the end of a long name readable.
    name_->setElideMode(Qt::ElideMiddle);
    name_->setFont(Fonts::callout());
    name_->setMinimumWidth(24);
    column->addWidget(name_);
    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(0);
    time_ = new NowPlayingTime(clocks_, titleColumn_);
    // The time widget fills its own rectangle, so it needs the panel's colour; its default, the
    // plain window colour, would show as a block on the panel.
    time_->setBackground(panelFill(palette()));
    then_ = new ElidingLabel(titleColumn_);
    then_->setElideMode(Qt::ElideRight);
    then_->setFont(Fonts::caption());
    then_->setMinimumWidth(0);
    // Ignored, together with the minimum of 0, keeps a long then-text from widening the column: it
    // gets the width the time leaves over and elides within it.
    then_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    followInk(then_, [](const QWidget* where) { return Theme::secondary(colorSchemeOf(where)); });
    timeRow->addWidget(time_);
    timeRow->addWidget(then_, 1);
    column->addLayout(timeRow);
    wideRow->addWidget(titleColumn_, 1, Qt::AlignLeft | Qt::AlignVCenter);

    auto* controls = new QVBoxLayout;
    controls->setSpacing(0);
    auto* transport = new QHBoxLayout;
    transport->setSpacing(0);
    previous_ = makeIconButton(wide_, "PreviousItem");
    play_ = makeIconButton(wide_, "PlayPause");
    next_ = makeIconButton(wide_, "NextItem");
    more_ = makeIconButton(wide_, "More");
    for (QToolButton* button : {previous_, play_, next_, more_}) transport->addWidget(button);
    controls->addLayout(transport);
    // The mute button and slider share a parent widget so that folding can hide them, and their
    // space in the layout, with one call.
    volumeRow_ = new QWidget(wide_);
    auto* volume = new QHBoxLayout(volumeRow_);
    volume->setContentsMargins(0, 0, 0, 0);
    volume->setSpacing(2);
    mute_ = makeIconButton(volumeRow_, "MuteMedia");
    mute_->setFixedWidth(16);
    slider_ = new QSlider(Qt::Horizontal, volumeRow_);
    slider_->setObjectName("MediaVolume");
    slider_->setRange(0, sliderSteps);
    slider_->setFixedWidth(58);
    slider_->setToolTip("Media Volume");
    ControlAccessibility::of(slider_).role = QAccessible::Slider;
    slider_->setAccessibleName("Media volume");
    volume->addWidget(mute_);
    volume->addWidget(slider_);
    controls->addWidget(volumeRow_, 0, Qt::AlignHCenter);
    wideRow->addLayout(controls);
    row->addWidget(wide_);

    moreMenu_ = new QMenu(this);
    setSymbolLabel(more_, "More", "ellipsis.circle", true, std::nullopt);
    more_->setAccessibleName("Then and volume");
    more_->setMenu(moreMenu_);
    withoutMenuIndicator(more_);

    icon_ = makeIconButton(this, "NowPlayingIcon");
    icon_->setAutoRaise(false);
    iconMenu_ = new QMenu(this);
    setSymbolLabel(icon_, "Now Playing", "play.rectangle.fill", true, Theme::media());
    icon_->setMenu(iconMenu_);
    withoutMenuIndicator(icon_);
    row->addWidget(icon_);

    setSymbolLabel(previous_, "Previous Item", "backward.end.fill", true, std::nullopt);
    previous_->setToolTip("Previous Item");
    setSymbolLabel(next_, "Next Item", "forward.end.fill", true, std::nullopt);
    next_->setToolTip("Next Item. Plays the next item in the playlist.");
    connect(previous_, &QToolButton::clicked, this, [this] { previousItem(); });
    connect(play_, &QToolButton::clicked, this, [this] { playPause_(); });
    connect(next_, &QToolButton::clicked, this, [this] { nextItem(); });
    // The mute state is read at the moment of the click, so the button always toggles the current
    // state and not the one last drawn.
    connect(mute_, &QToolButton::clicked, this, [this] { setMuted(!media_.media().player.isMuted); });
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // The flag is set while applyVolume() moves the slider; only moves that come from the user
        // may be sent on as a volume.
        if (!settingSlider_) setVolume(float(value) / float(sliderSteps));
    });

    // The generic parameter lets one handler serve three signals with different value types. The
    // value is ignored, because refresh() reads everything anew.
    const auto changed = [this](const auto&) { refresh(); };
    connections_.push_back(media_.media.connect(changed));
    connections_.push_back(program_.program.connect(changed));
    connections_.push_back(recording.engine.connect(changed));
    // Position ticks are frequent and the position is not part of the snapshot, so they update one
    // menu text instead of running refresh().
    connections_.push_back(clocks_.connect(Clocks::Field::mediaPosition, [this] { refreshMenuTime(); }));
    // The first refresh must come after all widgets and menus exist. With no snapshot stored yet
    // it applies everything, including the play and mute symbols, which are not set above.
    refresh();
}

NowPlaying::~NowPlaying() = default;

void NowPlaying::setStep(StripStep step) {
    if (step == step_) return;
    step_ = step;
    refresh();
}

// Collects everything the readout shows except the position. Name and volume are normalised here,
// so a raw volume of 1.2 and one of 1.0 give equal snapshots and cause no redraw.
NowPlaying::Shown NowPlaying::read() const {
    const MediaStatus media = media_.media();
    const MediaPlayerStatus& player = media.player;
    const bool mediaOnProgram = program_.program().source == ProgramSource::media;
    return {NowPlayingRules::name(player.assetName),
            status_.mediaThenDescription(),
            player.isPlaying,
            player.duration,
            NowPlayingRules::volume(player.volume),
            player.isMuted,
            media.itemCount,
            media.hasNextItem,
            MediaPlayButton::title(mediaOnProgram, player.isPlaying),
            MediaPlayButton::help(mediaOnProgram, player.isPlaying),
            step_};
}

void NowPlaying::refresh() {
    Shown shown = read();
    if (shown_ == shown) return;
    // Two different steps can share a form. The snapshot then differs and is applied, but the
    // layout is not asked for a new size on account of the step. The first call has no earlier
    // snapshot and counts as a change.
    const bool formChanged = !shown_ || NowPlayingRules::form(shown_->step) != NowPlayingRules::form(shown.step);
    // Stored before the apply calls, so a refresh() reached again from one of them with the same
    // state returns at the comparison above.
    shown_ = shown;
    applyTransport(shown);
    applyVolume(shown);
    applyForm(shown);
    fillMoreMenu(shown);
    fillIconMenu(shown);
    ControlAccessibility::of(this).setValue(NowPlayingRules::accessibilityValue(shown.name, shown.then));
    if (formChanged) updateGeometry();
}

void NowPlaying::applyForm(const Shown& s) {
    const NowPlayingForm form = NowPlayingRules::form(s.step);
    // The folded form is the wide panel with parts hidden, so the panel goes only when the icon
    // takes its place.
    wide_->setVisible(form != NowPlayingForm::icon);
    icon_->setVisible(form == NowPlayingForm::icon);
    const bool folded = form == NowPlayingForm::folded;
    titleColumn_->setMaximumWidth(folded ? 110 : 170);
    volumeRow_->setVisible(!folded);
    more_->setVisible(folded);
    // Hidden when folded, where the same text is the first line of the "More" menu, and hidden
    // when nothing follows.
    then_->setVisible(!folded && s.then.has_value());
    // The separator belongs to this label because it continues the time's line; with no then-text
    // the dot goes as well.
    then_->setText(s.then ? qs(" \u00B7 " + *s.then) : QString());
    name_->setText(qs(s.name));
    titleColumn_->setToolTip(qs(NowPlayingRules::titleHelp(s.name, s.then)));
    more_->setToolTip(qs(NowPlayingRules::moreHelp(s.then)));
    icon_->setToolTip(qs(NowPlayingRules::iconHelp(s.name, s.then)));
    time_->setDuration(s.duration);
}

void NowPlaying::applyTransport(const Shown& s) {
    // With a single item there is no other one to step back to, so "previous" needs at least two.
    previous_->setEnabled(s.itemCount >= 2);
    next_->setEnabled(s.hasNext);
    // The symbol depends on playing alone, while the title also takes into account whether media
    // is on Program.
    setSymbolLabel(play_, s.playTitle, s.playing ? "pause.fill" : "play.fill", true, std::nullopt);
    play_->setToolTip(qs(s.playHelp));
}

void NowPlaying::applyVolume(const Shown& s) {
    const std::string title = NowPlayingRules::muteTitle(s.muted);
    setSymbolLabel(mute_, title, NowPlayingRules::volumeSymbol(s.volume, s.muted), true, std::nullopt);
    mute_->setToolTip(qs(title));
    // setValue() emits valueChanged before it returns. Without the flag a volume of 0.12345 would
    // move the slider to 123 and send 0.123 back to the player, overwriting the exact value.
    settingSlider_ = true;
    slider_->setValue(int(std::lround(double(s.volume) * sliderSteps)));
    settingSlider_ = false;
    slider_->setEnabled(!s.muted);
    ControlAccessibility::of(slider_).setValue(NowPlayingRules::volumeSpoken(s.volume));
}

// Adds the same mute and volume entries to either menu. The check marks are set from the snapshot
// as the items are made, so the menus are refilled whenever it changes.
void NowPlaying::addVolumeItems(QMenu* menu, const Shown& s) {
    QAction* mute = menu->addAction("Mute Media");
    mute->setCheckable(true);
    mute->setChecked(s.muted);
    connect(mute, &QAction::triggered, this, [this](bool checked) { setMuted(checked); });
    menu->addSection("Volume");
    auto* group = new QActionGroup(menu);
    // ExclusiveOptional allows no item to be checked, which is needed when the volume lies between
    // the choices.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::optional<int> chosen = NowPlayingRules::volumeChoice(s.volume);
    for (const int percent : NowPlayingRules::volumeChoices) {
        QAction* choice = menu->addAction(QStringLiteral("%1 %").arg(percent));
        choice->setCheckable(true);
        // An empty `chosen` equals no number, so for a volume that matches no choice every item
        // stays unchecked.
        choice->setChecked(chosen == percent);
        group->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, percent] { setVolume(float(percent) / 100.0f); });
    }
}

void NowPlaying::fillMoreMenu(const Shown& s) {
    moreMenu_->clear();
    if (s.then) {
        // The entry is disabled because it only informs; it has no action behind it.
        moreMenu_->addAction(qs(*s.then))->setEnabled(false);
        moreMenu_->addSeparator();
    }
    addVolumeItems(moreMenu_, s);
}

void NowPlaying::fillIconMenu(const Shown& s) {
    iconMenu_->clear();
    iconMenu_->addAction(qs(s.name))->setEnabled(false);
    // clear() has deleted the previous time action, so the pointer must be replaced on every
    // rebuild before refreshMenuTime() uses it again.
    menuTime_ = iconMenu_->addAction(qs(NowPlayingRules::timeText(clocks_.mediaPosition(), s.duration)));
    menuTime_->setEnabled(false);
    if (s.then) iconMenu_->addAction(qs(*s.then))->setEnabled(false);
    iconMenu_->addSeparator();
    QAction* play = iconMenu_->addAction(qs(s.playTitle));
    connect(play, &QAction::triggered, this, [this] { playPause_(); });
    QAction* previous = iconMenu_->addAction("Previous Item");
    previous->setEnabled(s.itemCount >= 2);
    connect(previous, &QAction::triggered, this, [this] { previousItem(); });
    QAction* next = iconMenu_->addAction("Next Item");
    next->setEnabled(s.hasNext);
    connect(next, &QAction::triggered, this, [this] { nextItem(); });
    iconMenu_->addSeparator();
    addVolumeItems(iconMenu_, s);
}

void NowPlaying::refreshMenuTime() {
    // Outside the icon form the menu can't be opened, so its time may go stale. Switching to the
    // icon form changes the step in the snapshot, and the refill that follows writes the current
    // time.
    if (!menuTime_ || !shown_ || NowPlayingRules::form(shown_->step) != NowPlayingForm::icon) return;
    const QString text = qs(NowPlayingRules::timeText(clocks_.mediaPosition(), shown_->duration));
    // The text holds whole seconds, so many ticks leave it as it is.
    if (menuTime_->text() != text) menuTime_->setText(text);
}

// These four are the way out for buttons, slider and menus. They change nothing in the widget
// itself; it redraws when the media state signals the result.
void NowPlaying::previousItem() { actions_.programMediaPrevious(); }
void NowPlaying::nextItem() { actions_.programMediaNext(); }
void NowPlaying::setMuted(bool muted) { actions_.setProgramMediaMuted(muted); }
void NowPlaying::setVolume(float volume) { actions_.setProgramMediaVolume(volume); }

}  // namespace velmorant
