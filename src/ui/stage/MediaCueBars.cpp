/*
 * Provides the two transport bars for media inputs, one for the switcher's cue with a scrub slider
 * and one for the live input with a title and an on-air mark. In both, model changes run
 * `refresh()`, which derives a whole `MediaCueBarState`, compares it with `shown_` and updates the
 * parts that differ. Clock ticks take the shorter `refreshPosition()`, which must keep `shown_`
 * current too, because the next `refresh()` compares against it. Button clicks go to
 * `OperatorActions` and leave the display alone; it follows once the model reports the change.
 */
#include "ui/stage/MediaCueBars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QToolButton>

#include "app/Clocks.h"
#include "app/EngineModelCalls.h"
#include "app/MediaModel.h"
#include "app/OutputsState.h"
#include "app/StreamingState.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "control/OperatorActions.h"
#include "program/MediaInputOptions.h"
#include "settings/AppSettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/AudioMixerView.h"
#include "ui/mixer/ModelMonitorOutputChooser.h"
#include "ui/mixer/SoloButton.h"
#include "ui/stage/PreviewControls.h"

namespace velmorant {

namespace R = PreviewControlRules;

// ---- Cue toggle

CueToggle::CueToggle(bool isOn, std::string symbol, std::string title, std::string help, std::function<void()> action,
                     QWidget* parent)
    : QAbstractButton(parent), isOn_(isOn), symbol_(std::move(symbol)), action_(std::move(action)) {
    setObjectName(QString::fromStdString(title));
    setFixedSize(22, 18);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromStdString(title));
    setAccessibleDescription(isOn_ ? "On" : "Off");
    setToolTip(QString::fromStdString(help));
    // A click does not flip `isOn_`. The action asks the model for the change, and the bar's next
    // refresh calls `setOn()`, so the toggle shows what the model holds even if the request had no
    // effect.
    QObject::connect(this, &QAbstractButton::clicked, this, [this] {
        if (action_) action_();
    });
}

void CueToggle::setOn(bool isOn) {
    if (isOn == isOn_) return;
    isOn_ = isOn;
    // The box is painted by hand, so the state has to be put into words for assistive technology
    // here as well as in the constructor.
    setAccessibleDescription(isOn_ ? "On" : "Off");
    update();
}

void CueToggle::setHelp(const std::string& help) {
    const QString text = QString::fromStdString(help);
    if (toolTip() != text) setToolTip(text);
}

void CueToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The Active group is named outright, so the accent does not fade when the window loses focus.
    const QColor accent = palette().color(QPalette::Active, QPalette::Highlight);
    const QRectF box = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, 4, 4);
    p.fillPath(shape, isOn_ ? accent : QColor(0, 0, 0, int(0.45 * 255)));
    // The border is stroked inside the square.
    QPainterPath border;
    // With the inset of 0.5 the stroke of width 1 stays within the box, and the radius shrinks
    // from 4 to 3.5 to match.
    border.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
    p.setPen(QPen(isOn_ ? accent : QColor(255, 255, 255, int(0.3 * 255)), 1));
    p.drawPath(border);
    QColor ink(Qt::white);
    if (!isOn_) ink.setAlphaF(0.8);
    // The symbol is a centred square of 12: in the 22 × 18 box it runs from (5, 3) to (17, 15).
    SymbolIcon::paint(p, QRectF(box.center().x() - 6, box.center().y() - 6, 12, 12), symbol_, ink);
}

// ---- Switcher media cue bar

namespace {

QLabel* timeLabel(QWidget* parent, bool compact) {
    auto* label = new QLabel(parent);
    label->setFont(compact ? Fonts::caption() : Fonts::callout());
    // `HexArgb` carries the colour's alpha into the style sheet; the plain name would drop it. The
    // dark scheme is fixed here, whatever the application's appearance.
    label->setStyleSheet(QString("QLabel { color: %1; }").arg(Theme::secondary(ColorScheme::dark).name(QColor::HexArgb)));
    return label;
}

// Can be called on each refresh without a comparison, as both setters return early on an unchanged
// value.
void applyToggle(CueToggle* toggle, const R::CueToggleState& state) {
    toggle->setOn(state.isOn);
    toggle->setHelp(state.help);
}

// Compares with the previous state so that unchanged icons and tooltips are not set again. `first`
// forces all of them, because the new buttons carry nothing yet and the default state might happen
// to match. The play symbol is renewed together with the title, so the two have to change as a
// pair.
void applyTransport(QToolButton* play, QToolButton* back, const R::MediaCueBarState& next,
                    const R::MediaCueBarState& previous, bool first) {
    if (first || next.playTitle != previous.playTitle) setHudIcon(play, next.playSymbol, next.playTitle);
    if (first || next.playHelp != previous.playHelp) play->setToolTip(QString::fromStdString(next.playHelp));
    if (first || next.backHelp != previous.backHelp) back->setToolTip(QString::fromStdString(next.backHelp));
}

}  // namespace

SwitcherMediaCueBar::SwitcherMediaCueBar(OperatorActions& actions, SwitcherQueries& switcher,
                                         SwitchingState& switching, MediaModel& media, Clocks& clocks,
                                         AppSettings& settings, SwitcherMediaCue cue, bool compact, QWidget* parent)
    : QWidget(parent), actions_(actions), switcher_(switcher), media_(media), clocks_(clocks), cue_(std::move(cue)) {
    setObjectName("SwitcherMediaCueBar");
    QHBoxLayout* layout = hudBar(this, compact);
    QWidget* row = layout->parentWidget();
    play_ = hudIconButton(row, "playCue");
    QObject::connect(play_, &QToolButton::clicked, this, [this] { actions_.switcherMediaTogglePlay(); });
    back_ = hudIconButton(row, "backToStart");
    setHudIcon(back_, "backward.end.fill", "Back to Start");
    QObject::connect(back_, &QToolButton::clicked, this, [this] { actions_.switcherMediaBackToStart(); });
    // While the operator drags, the position comes from `scrub_`, and the lambda passes the
    // seconds on as a seek.
    slider_ = new MediaScrubSlider(scrub_, [this](double seconds) { actions_.switcherMediaSeek(seconds); }, row);
    slider_->setObjectName("cuePosition");
    time_ = timeLabel(row, compact);
    time_->setObjectName("cueTime");
    // Loop toggles what the model holds now, even if this bar has not redrawn since it changed.
    loop_ = new CueToggle(false, "repeat", "Loop", "", [this] {
        actions_.setMediaInputLoops(cue_.inputID, !switcher_.mediaInputLoops(cue_.inputID));
    }, row);
    autoPlay_ = new CueToggle(true, "play.square", "Auto Play", "", [this] {
        // Inverts the state on show, which also covers an input without stored options:
        // `autoPlayShown()` decides what that looks like.
        actions_.setMediaInputAutoPlay(cue_.inputID, !shown_.autoPlay.isOn);
    }, row);
    solo_ = new SoloButton(cue_.name, true, [this] { actions_.toggleSolo(cue_.inputID); }, row);
    // The bar owns the chooser and the solo button gets a bare pointer, so the chooser must not be
    // replaced while the button still uses it.
    listenOn_ = std::make_unique<ModelMonitorOutputChooser>(actions_, settings);
    solo_->setListenOn(AudioMixerView::systemOutputDevices(), listenOn_.get());
    layout->addWidget(play_);
    layout->addWidget(back_);
    // The stretch of 1 gives the slider the width the other parts leave over.
    layout->addWidget(slider_, 1);
    layout->addWidget(time_);
    layout->addWidget(loop_);
    layout->addWidget(autoPlay_);
    layout->addWidget(solo_);

    auto redraw = [this](const auto&) { refresh(); };
    // The position has its own path because it changes far more often than the rest and concerns
    // just the slider and the time.
    connections_.push_back(clocks_.connect(Clocks::Field::switcherMediaPosition, [this] { refreshPosition(); }));
    connections_.push_back(switching.switcher.connect(redraw));
    connections_.push_back(settings.mediaInputOptions.connect(redraw));
    connections_.push_back(media_.soloInputs.connect(redraw));
    // A drag moves the slider and the time at once, without waiting for the clock.
    connections_.push_back(scrub_.connect([this] { refreshPosition(); }));
    refresh();
}

void SwitcherMediaCueBar::setCue(SwitcherMediaCue cue) {
    if (cue == cue_) return;
    const bool otherInput = cue.inputID != cue_.inputID;
    cue_ = std::move(cue);
    // A scrub position belongs to one input and would be meaningless for another; a new play state
    // or duration of the same input leaves a drag in progress untouched. `cue_` is replaced first,
    // so a redraw set off by the clearing already uses the new duration.
    if (otherInput) scrub_.clear();
    solo_->setName(cue_.name);
    refresh();
}

void SwitcherMediaCueBar::refreshPosition() {
    // The scrub position wins over the clock, so that playback does not pull the slider away
    // during a drag. `refresh()` applies the same precedence, or a model change in mid-drag would
    // make the slider jump.
    const double position = scrub_.value() ? *scrub_.value() : clocks_.switcherMediaPosition();
    const R::MediaSlider next = R::mediaSlider(position, cue_.duration);
    if (next != shown_.slider) applySlider(next);
}

void SwitcherMediaCueBar::applySlider(const R::MediaSlider& next) {
    // Recording the slider here keeps `shown_` equal to the screen when the call comes from
    // `refreshPosition()`. From `refresh()` the argument is `shown_.slider` itself and the
    // assignment changes nothing.
    shown_.slider = next;
    slider_->show(next);
    const QString time = QString::fromStdString(next.timeText);
    if (time_->text() != time) time_->setText(time);
}

void SwitcherMediaCueBar::refresh() {
    const double position = scrub_.value() ? *scrub_.value() : clocks_.switcherMediaPosition();
    // An input may have no stored options; the auto play rule then receives an empty optional
    // rather than a made-up value.
    const auto options = switcher_.mediaInputOptions(cue_.inputID);
    const R::MediaCueBarState next = R::switcherCueBar(
        cue_.name, cue_.isPlaying, cue_.duration, position, switcher_.mediaInputLoops(cue_.inputID),
        R::autoPlayShown(options ? std::optional<bool>(options->autoPlay) : std::nullopt),
        media_.soloInputs().count(cue_.inputID) > 0);
    if (applied_ && next == shown_) return;
    const bool first = !applied_;
    // Copied before `shown_` is overwritten, since the comparisons below need both states.
    const R::MediaCueBarState previous = shown_;
    applied_ = true;
    shown_ = next;
    applyTransport(play_, back_, shown_, previous, first);
    if (first || shown_.slider != previous.slider) applySlider(shown_.slider);
    // The accessible name is renewed along with the help text, so a new label has to come with a
    // new help text.
    if (first || shown_.sliderHelp != previous.sliderHelp) {
        slider_->setToolTip(QString::fromStdString(shown_.sliderHelp));
        slider_->setAccessibleName(QString::fromStdString(shown_.sliderLabel));
    }
    applyToggle(loop_, shown_.loop);
    applyToggle(autoPlay_, shown_.autoPlay);
    solo_->setOn(shown_.soloOn);
}

// ---- Live media bar

MediaTitleLabel::MediaTitleLabel(QWidget* parent) : QLabel(parent) {}

void MediaTitleLabel::setParts(const QString& name, const QString& suffix) {
    if (name == name_ && suffix == suffix_) return;
    name_ = name, suffix_ = suffix;
    // The label keeps the full text, although `paintEvent()` may draw a shortened one.
    setText(name + suffix);
    update();
}

// Shortens the name and keeps the suffix whole, so the time stays readable. With room for 100, a
// name of 90 and a suffix of 40, the name is elided to 60. If the suffix alone is wider than the
// room, the name is given 0 and not a negative width.
QString MediaTitleLabel::shownText() const {
    const QFontMetrics metrics(font());
    const int room = contentsRect().width();
    if (metrics.horizontalAdvance(text()) <= room) return text();
    return metrics.elidedText(name_, Qt::ElideRight, std::max(0, room - metrics.horizontalAdvance(suffix_))) + suffix_;
}

// Draws the text itself because eliding the joined string at the right would cut off the time
// first.
void MediaTitleLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), int(alignment()) | Qt::TextSingleLine, shownText());
}

LiveMediaBar::LiveMediaBar(const LiveMediaBarSources& sources, std::optional<SwitcherMediaCue> cue, bool compact,
                           QWidget* parent)
    : QWidget(parent), sources_(sources), cue_(std::move(cue)) {
    setObjectName("LiveMediaBar");
    QHBoxLayout* layout = hudBar(this, compact);
    QWidget* row = layout->parentWidget();
    status_ = new QLabel(row);
    status_->setObjectName("liveStatus");
    // Its meaning is in the help text; assistive technology reads the bar's own name.
    hideFromAccessibility(status_);
    play_ = hudIconButton(row, "playLive");
    QObject::connect(play_, &QToolButton::clicked, this, [this] { sources_.actions.switcherLiveMediaTogglePlay(); });
    back_ = hudIconButton(row, "backToStart");
    setHudIcon(back_, "backward.end.fill", "Back to Start");
    QObject::connect(back_, &QToolButton::clicked, this, [this] { sources_.actions.switcherLiveMediaBackToStart(); });
    title_ = new MediaTitleLabel(row);
    title_->setObjectName("liveTitle");
    title_->setFont(compact ? Fonts::caption() : Fonts::callout());
    title_->setStyleSheet(QString("QLabel { color: %1; }").arg(Theme::secondary(ColorScheme::dark).name(QColor::HexArgb)));
    title_->setMinimumWidth(40);
    // `Ignored` takes the title's own length out of the layout, so a long name cannot widen the
    // bar; the minimum of 40 keeps some of it in view.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    loop_ = new CueToggle(false, "repeat", "Loop", "", [this] {
        // The bar can exist without a cue, and a click then does nothing.
        if (cue_) sources_.actions.setMediaInputLoops(cue_->inputID, !shown_.loop.isOn);
    }, row);
    autoPlay_ = new CueToggle(true, "play.square", "Auto Play", "", [this] {
        if (cue_) sources_.actions.setMediaInputAutoPlay(cue_->inputID, !shown_.autoPlay.isOn);
    }, row);
    layout->addWidget(status_);
    layout->addWidget(play_);
    layout->addWidget(back_);
    layout->addWidget(title_, 1);
    layout->addWidget(loop_);
    layout->addWidget(autoPlay_);

    auto redraw = [this](const auto&) { refresh(); };
    connections_.push_back(
        sources_.clocks.connect(Clocks::Field::switcherLiveMediaPosition, [this] { refreshPosition(); }));
    connections_.push_back(sources_.switching.switcher.connect(redraw));
    connections_.push_back(sources_.settings.mediaInputOptions.connect(redraw));
    // The stream and the two outputs are watched so that `programIsOnAir()` is asked again when
    // one of them changes.
    connections_.push_back(sources_.streaming.stream.connect(redraw));
    connections_.push_back(sources_.outputs.hardwareOutput.connect(redraw));
    connections_.push_back(sources_.outputs.ndiOutput.connect(redraw));
    refresh();
}

void LiveMediaBar::setCue(std::optional<SwitcherMediaCue> cue) {
    if (cue == cue_) return;
    cue_ = std::move(cue);
    refresh();
}

void LiveMediaBar::refreshPosition() {
    // Without a cue an empty default stands in, so the code below needs no separate branch.
    const SwitcherMediaCue cue = cue_.value_or(SwitcherMediaCue{});
    const R::MediaSlider next = R::mediaSlider(sources_.clocks.switcherLiveMediaPosition(), cue.duration);
    // This bar has no slider, so a position that leaves the time text unchanged needs no redraw.
    if (next.timeText == shown_.slider.timeText) return;
    shown_.slider = next;
    // Joined in the same form as the title from the rules; otherwise the next `refresh()` would
    // see a difference where there is none.
    shown_.title = cue.name + " \u00B7 " + next.timeText;
    title_->setParts(QString::fromStdString(cue.name), QString::fromStdString(" \u00B7 " + next.timeText));
}

void LiveMediaBar::refresh() {
    const SwitcherMediaCue cue = cue_.value_or(SwitcherMediaCue{});
    const auto options = cue_ ? sources_.switcher.mediaInputOptions(cue.inputID) : std::nullopt;
    const R::MediaCueBarState next =
        R::liveMediaBar(cue.name, cue.isPlaying, cue.duration, sources_.clocks.switcherLiveMediaPosition(),
                        cue_ && sources_.switcher.mediaInputLoops(cue.inputID),
                        R::autoPlayShown(options ? std::optional<bool>(options->autoPlay) : std::nullopt),
                        sources_.engine.programIsOnAir());
    if (applied_ && next == shown_) return;
    const bool first = !applied_;
    const R::MediaCueBarState previous = shown_;
    applied_ = true;
    shown_ = next;
    // The icon's ink and its help text both follow the on-air state, so one comparison covers the
    // two.
    if (first || shown_.onAir != previous.onAir) {
        const QColor ink = shown_.onAir ? Theme::inkColor(Theme::Role::onAir, ColorScheme::dark)
                                        : Theme::secondary(ColorScheme::dark);
        status_->setPixmap(SymbolIcon::pixmap("dot.radiowaves.left.and.right", 12, ink));
        status_->setToolTip(QString::fromStdString(shown_.statusHelp));
    }
    applyTransport(play_, back_, shown_, previous, first);
    // The suffix is whatever follows the name in the title: "Intro · 0:05" with the name "Intro"
    // leaves " · 0:05". This relies on the title starting with the name. `std::min` keeps the
    // start within the string, as `substr` throws when it lies beyond the end.
    if (first || shown_.title != previous.title)
        title_->setParts(QString::fromStdString(cue.name),
                         QString::fromStdString(shown_.title.substr(std::min(cue.name.size(), shown_.title.size()))));
    applyToggle(loop_, shown_.loop);
    applyToggle(autoPlay_, shown_.autoPlay);
    setAccessibleName(QString::fromStdString(cue.name + ", Live"));
}

}  // namespace velmorant
