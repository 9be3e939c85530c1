/*
 * Builds the small widgets laid over the Preview picture and keeps them in step with the model.
 * The chips, the media time and the scrub bar share one path: a signal or clock tick leads to a
 * refresh, which reads the current values afresh, has PreviewControlRules turn them into a plain
 * state, compares that with shown_ and returns if nothing differs. Operator input goes the other
 * way, to OperatorActions, and its result comes back through the same signals. The scrub bar and
 * the media time are given a ScrubHold, and both read it ahead of or beside the clock. The model
 * objects are held by reference and must outlive the widgets.
 */
#include "ui/stage/PreviewControls.h"

#include <algorithm>
#include <iterator>

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/MediaModel.h"
#include "app/MediaState.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "control/DeckModel.h"
#include "control/DeckTransport.h"
#include "control/OperatorActions.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/TranslucentSurface.h"
#include "ui/mixer/AudioMixerView.h"
#include "ui/mixer/SoloButton.h"
#include "ui/stage/ScrubHold.h"

namespace velmorant {

namespace R = PreviewControlRules;

namespace {

// The layout is installed on the owner by its constructor, and Qt keeps the first layout a widget
// gets, so the owner must not have one yet.
QHBoxLayout* flatRow(QWidget* owner) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

void setTextIfChanged(QLabel* label, const std::string& text) {
    const QString next = QString::fromStdString(text);
    if (label->text() != next) label->setText(next);
}

}  // namespace

QHBoxLayout* hudBar(QWidget* owner, bool compact) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The surface has to have its layout by the end of its constructor, because the margins are
    // written to it straight after.
    auto* surface = new HUDSurface(row, SurfaceShape::roundedRectangle, std::nullopt, owner);
    surface->setCornerRadius(10);
    const int vertical = compact ? 2 : 4;
    surface->layout()->setContentsMargins(10, vertical, 10, vertical);
    flatRow(owner)->addWidget(surface);
    return layout;
}

QToolButton* hudIconButton(QWidget* parent, const char* objectName) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The 16 is the size setHudIcon() asks of the symbol and the 4 is spare width. A fixed width
    // keeps the slider beside the button from shifting when the symbol changes.
    button->setFixedWidth(16 + 4);
    button->setStyleSheet("QToolButton { color: white; border: none; }");
    return button;
}

void setHudIcon(QToolButton* button, const std::string& symbol, const std::string& title) {
    // The white is drawn into the pixmap, since the button's style sheet colours only text. The
    // text itself is not drawn while the button is icon-only.
    button->setIcon(SymbolIcon::pixmap(symbol, 16, Qt::white));
    button->setText(QString::fromStdString(title));
    button->setAccessibleName(QString::fromStdString(title));
}

// ---- Media slider

MediaScrubSlider::MediaScrubSlider(ScrubHold& hold, std::function<void(double)> seek, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), hold_(hold), seek_(std::move(seek)) {
    setMinimumWidth(80);
    // valueChanged also fires for changes made in code, and applying_ is what tells those from the
    // operator's. A value of 12345 becomes 12.345 s. The hold is set before the seek, so a clock
    // position that arrives during the seek finds the hold in place and does not pull the slider
    // back.
    QObject::connect(this, &QSlider::valueChanged, this, [this](int millis) {
        if (applying_) return;
        const double seconds = millis / 1000.0;
        hold_.set(seconds);
        if (seek_) seek_(seconds);
    });
    // Keyboard and wheel steps change the value without being pressed or released, so they reach
    // the hold through set() alone.
    QObject::connect(this, &QSlider::sliderPressed, this, [this] { hold_.editingChanged(true); });
    QObject::connect(this, &QSlider::sliderReleased, this, [this] { hold_.editingChanged(false); });
}

// Having a parameter, this hides QWidget::show() for callers that hold a MediaScrubSlider pointer;
// they change visibility through setVisible().
void MediaScrubSlider::show(const PreviewControlRules::MediaSlider& slider) {
    // The flag has to cover the range as well as the value. Shrinking the maximum from 10000 to
    // 4000 with the value at 9000 makes Qt clamp the value and emit valueChanged, which without
    // the flag would seek to 4 s.
    applying_ = true;
    // While the operator drags, the slider is where the pointer put it; the range may still move.
    if (maximum() != slider.maximum) setRange(0, slider.maximum);
    // Comes after the range because setValue() clamps to the current maximum: 9000 set under an
    // old maximum of 4000 would land on 4000.
    if (!isSliderDown() && value() != slider.value) setValue(slider.value);
    applying_ = false;
    const QString value = QString::fromStdString(slider.accessibilityValue);
    if (accessibleDescription() != value) setAccessibleDescription(value);  // once a second, not per tick
}

// ---- Mode picker

ModePicker::ModePicker(OperatorActions& actions, DeckSectionState& sections, QWidget* parent)
    : QWidget(parent), actions_(actions), sections_(sections) {
    setObjectName("ModePicker");
    auto* layout = flatRow(this);
    segments_ = new SegmentedControl({"Edit", "Vazaro"}, this);
    segments_->setFont(Fonts::caption());
    segments_->setToolTip(help);
    layout->addWidget(segments_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(help);
    setAccessibleName("Mode");
    connections_.push_back(segments_->connectChange([this](int index) { choose(index); }));
    connections_.push_back(sections_.deckFocus.connect([this](const DeckFocus&) { sync(); }));
    // The segments depend on the deck focus alone; the sidebar matters for the accessible
    // description that sync() also writes.
    connections_.push_back(sections_.sidebar.connect([this](const SidebarItem&) { sync(); }));
    sync();
}

// Index 1 means replay and any other index means program. An accepted change already reaches
// sync() through the focus signal; the direct call is for the refused one, where the control would
// otherwise keep the clicked segment.
void ModePicker::choose(int index) {
    actions_.setDeckFocus(index == 1 ? DeckFocus::replay : DeckFocus::program);
    // A refused change leaves the model as it was; the buttons follow the model, not the click.
    sync();
}

void ModePicker::sync() {
    const int current = sections_.deckFocus() == DeckFocus::replay ? 1 : 0;
    // After an accepted click the control already stands on the right segment, and the comparison
    // leaves it alone.
    if (segments_->currentIndex() != current) segments_->setCurrentIndex(current);
    const QString value = QString::fromStdString(R::modeAccessibilityValue(sections_.sidebar() == SidebarItem::replay));
    if (accessibleDescription() != value) setAccessibleDescription(value);
}

// ---- Timecode chip

HeadTimecodeChip::HeadTimecodeChip(Clocks& clocks, RecordingState& recording, ReplayState& players,
                                   ReplayActionsModel& replayActions, DeckSectionState& sections, DeckValuesReader deck,
                                   bool compact, QWidget* parent)
    : QWidget(parent), clocks_(clocks), deck_(std::move(deck)) {
    // PreviewMonitor::apply() finds this widget by its object name, as it does TransportChip,
    // PreviewMediaTime and PreviewScrubBar, so a name changed here has to change there too.
    setObjectName("HeadTimecodeChip");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label_ = new QLabel;
    QFont font = compact ? Fonts::caption(QFont::Medium) : Fonts::callout(QFont::Medium);
    // Digits of equal width keep the chip from changing its width as the timecode runs.
    font.setFamily(Fonts::monospacedFamily);
    label_->setFont(font);
    label_->setStyleSheet("QLabel { color: white; }");
    flatRow(this)->addWidget(hudChip(label_, compact));
    setAccessibleName("Playhead timecode");
    // The parameter is generic because the signals carry values of different types. The value is
    // ignored: refresh() reads everything again.
    auto redraw = [this](const auto&) { refresh(); };
    // The clock goes through clockTick(), which filters out ticks that moved nothing, while the
    // model signals refresh directly.
    connections_.push_back(clocks_.connectSnapshot([this] { clockTick(); }));
    connections_.push_back(recording.engine.connect(redraw));
    connections_.push_back(replayActions.archive.connect(redraw));
    connections_.push_back(sections.deckFocus.connect(redraw));
    connections_.push_back(players.replay.connect(redraw));
    connections_.push_back(players.review.connect(redraw));
    connections_.push_back(sections.sidebar.connect(redraw));
    connections_.push_back(replayActions.isReviewing.connect(redraw));
    refresh();
}

void HeadTimecodeChip::clockTick() {
    const std::optional<int64_t> frames[3] = {clocks_.liveFrame(), clocks_.replayFrame(), clocks_.reviewFrame()};
    // Optionals are compared, so a position that appears or vanishes counts as a move. Live going
    // from 5000 to 5001 is enough to refresh even when the deck shows another position; refresh()
    // then stops if the derived chip is the same.
    if (std::equal(std::begin(frames), std::end(frames), std::begin(seenFrames_))) return;
    refresh();
}

void HeadTimecodeChip::refresh() {
    // Noted before the early return below, or a tick that changed a position but not the chip
    // would be derived again on every later tick. The order live, replay, review must match the
    // array in clockTick().
    seenFrames_[0] = clocks_.liveFrame();
    seenFrames_[1] = clocks_.replayFrame();
    seenFrames_[2] = clocks_.reviewFrame();
    const DeckValues v = deck_();
    const R::TimecodeChip next = R::timecodeChip(deckHeadFrame(v), v.footageLiveFrame, v.footageFrameRate);
    // applied_ lets the first refresh through even when the derived state equals a
    // default-constructed shown_; otherwise the label would stay unfilled.
    if (applied_ && next == shown_) return;
    applied_ = true;
    shown_ = next;
    setTextIfChanged(label_, shown_.text);
    setAccessibleDescription(QString::fromStdString(shown_.accessibilityValue));
}

// ---- Transport chip

TransportChip::TransportChip(ReplayState& players, ReplayActionsModel& replayActions, DeckSectionState& sections,
                             DeckValuesReader deck, bool caution, bool compact, QWidget* parent)
    : QWidget(parent), deck_(std::move(deck)), caution_(caution) {
    setObjectName("TransportChip");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The icon and the title go into one widget because hudChip() takes a single content widget.
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    icon_ = new QLabel(content);
    title_ = new QLabel(content);
    title_->setFont(compact ? Fonts::caption() : Fonts::callout());
    title_->setStyleSheet("QLabel { color: white; }");
    // Read as one element: its name says what the icon and the title show.
    hideFromAccessibility(icon_);
    hideFromAccessibility(title_);
    row->addWidget(icon_);
    row->addWidget(title_);
    flatRow(this)->addWidget(hudChip(content, compact));
    auto redraw = [this](const auto&) { refresh(); };
    connections_.push_back(players.replay.connect(redraw));
    connections_.push_back(players.review.connect(redraw));
    connections_.push_back(sections.deckFocus.connect(redraw));
    connections_.push_back(sections.sidebar.connect(redraw));
    connections_.push_back(replayActions.archive.connect(redraw));
    refresh();
}

// Caution is not among the signals this chip listens to. The owner pushes it in, as
// PreviewMonitor::apply() does on each pass, so an unchanged value returns at once.
void TransportChip::setCaution(bool caution) {
    if (caution == caution_) return;
    caution_ = caution;
    refresh();
}

void TransportChip::refresh() {
    const DeckValues v = deck_();
    const R::TransportChipState next = R::transportChip(deckIsPlaying(v), deckSpeed(v), caution_);
    if (applied_ && next == shown_) return;
    // Worked out before shown_ is overwritten, since it needs the old symbol and colour. A change
    // of title alone then leaves the pixmap as it is.
    const bool iconChanged = !applied_ || next.symbol != shown_.symbol || next.cautionColour != shown_.cautionColour;
    applied_ = true;
    shown_ = next;
    if (iconChanged) {
        const Theme::Role role = shown_.cautionColour ? Theme::Role::caution : Theme::Role::replay;
        // The colour is resolved for the dark scheme whatever scheme the window has.
        icon_->setPixmap(SymbolIcon::pixmap(shown_.symbol, 12, RoleInk{role}.resolve(ColorScheme::dark)));
    }
    setTextIfChanged(title_, shown_.title);
    setAccessibleName(QString::fromStdString(shown_.accessibilityLabel));
}

// ---- Media time

PreviewMediaTime::PreviewMediaTime(MediaState& media, Clocks& clocks, ScrubHold& scrub, bool compact, QWidget* parent)
    : QWidget(parent), media_(media), clocks_(clocks), scrub_(scrub) {
    setObjectName("PreviewMediaTime");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label_ = new QLabel;
    label_->setFont(compact ? Fonts::caption() : Fonts::callout());
    label_->setForegroundRole(QPalette::PlaceholderText);
    flatRow(this)->addWidget(label_);
    auto redraw = [this](const auto&) { refresh(); };
    // Subscribes to the one clock field it shows, so other clock fields do not wake it.
    connections_.push_back(clocks_.connect(Clocks::Field::mediaPreviewPosition, [this] { refresh(); }));
    connections_.push_back(media_.mediaPreview.connect(redraw));
    connections_.push_back(media_.mediaPreviewCue.connect(redraw));
    connections_.push_back(scrub_.connect([this] { refresh(); }));
    refresh();
}

void PreviewMediaTime::refresh() {
    const auto& cue = media_.mediaPreviewCue();
    // With no cue the first argument is false, so an empty Preview is not treated as an image. The
    // hold and the clock position are both passed on, and the rules choose between them.
    const R::MediaTimeState next = R::previewMediaTime(cue && cue->isImage, scrub_.value(), clocks_.mediaPreviewPosition(),
                                                       media_.mediaPreview().duration);
    if (applied_ && next == shown_) return;
    applied_ = true;
    shown_ = next;
    setTextIfChanged(label_, shown_.text);
    setAccessibleName(QString::fromStdString(shown_.accessibilityLabel));
}

// ---- Scrub bar

PreviewScrubBar::PreviewScrubBar(OperatorActions& actions, MediaState& media, MediaModel& mediaModel, Clocks& clocks,
                                 ScrubHold& scrub, std::unique_ptr<MonitorOutputChooser> listenOn, bool compact,
                                 QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      media_(media),
      mediaModel_(mediaModel),
      clocks_(clocks),
      scrub_(scrub),
      listenOn_(std::move(listenOn)) {
    setObjectName("PreviewScrubBar");
    QHBoxLayout* layout = hudBar(this, compact);
    QWidget* row = layout->parentWidget();
    play_ = hudIconButton(row, "playPreview");
    // The button does not flip itself: its new look comes with the player's status through
    // mediaPreview.
    QObject::connect(play_, &QToolButton::clicked, this, [this] {
        actions_.previewMediaTogglePlay();
    });
    slider_ = new MediaScrubSlider(scrub_, [this](double seconds) {
        actions_.previewMediaSeek(seconds);
    }, row);
    slider_->setObjectName("previewPosition");
    slider_->setToolTip(R::scrubHelp);
    slider_->setAccessibleName("Preview media position");
    // Inverts the model's value at the moment of the click, not what the button shows.
    solo_ = new SoloButton("the media in Preview", true, [this] { actions_.setSoloPreview(!mediaModel_.soloPreview()); },
                           row);
    solo_->setListenOn(AudioMixerView::systemOutputDevices(), listenOn_.get());
    layout->addWidget(play_);
    // The stretch gives the slider all the spare width; the button and Solo keep their own.
    layout->addWidget(slider_, 1);
    layout->addWidget(solo_);

    auto redraw = [this](const auto&) { refresh(); };
    // Position ticks and hold changes take the short way through refreshSlider(), which leaves the
    // button texts and Solo untouched.
    connections_.push_back(clocks_.connect(Clocks::Field::mediaPreviewPosition, [this] { refreshSlider(); }));
    connections_.push_back(media_.mediaPreview.connect(redraw));
    connections_.push_back(media_.mediaPreviewCue.connect(redraw));
    connections_.push_back(mediaModel_.soloPreview.connect(redraw));
    connections_.push_back(scrub_.connect([this] { refreshSlider(); }));
    refresh();
}

void PreviewScrubBar::refreshSlider() {
    // A held position wins over the clock. With 42.5 held while the clock still reports 40.0, the
    // slider stays at 42.5 until the hold is released.
    const double position = scrub_.value() ? *scrub_.value() : clocks_.mediaPreviewPosition();
    const R::MediaSlider next = R::mediaSlider(position, media_.mediaPreview().duration);
    if (next == shown_.slider) return;
    applySlider(next);
}

// Both refresh paths record the slider here, so refresh() compares against what the slider last
// received, even when a clock tick set it.
void PreviewScrubBar::applySlider(const R::MediaSlider& next) {
    shown_.slider = next;
    slider_->show(next);
}

void PreviewScrubBar::refresh() {
    const MediaPlayerStatus& player = media_.mediaPreview();
    const auto& cue = media_.mediaPreviewCue();
    const R::ScrubBarState next =
        R::scrubBar(player.isPlaying, player.duration, scrub_.value(), clocks_.mediaPreviewPosition(),
                    cue ? std::optional<std::string>(cue->name) : std::nullopt, mediaModel_.soloPreview());
    if (applied_ && next == shown_) return;
    const bool first = !applied_;
    applied_ = true;
    // Copied before shown_ is replaced, because the comparisons below go part by part.
    const R::ScrubBarState previous = shown_;
    shown_ = next;
    // The title stands for the symbol and the help as well: these two are written only when the
    // title changes, so the rules must never change them alone.
    if (first || previous.playTitle != shown_.playTitle) {
        setHudIcon(play_, shown_.playSymbol, shown_.playTitle);
        play_->setToolTip(QString::fromStdString(shown_.playHelp));
    }
    if (first || previous.slider != shown_.slider) applySlider(shown_.slider);
    solo_->setOn(shown_.soloOn);
    solo_->setName(shown_.soloName);
}

}  // namespace velmorant
