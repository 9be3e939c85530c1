/*
 * Builds the panel that controls the media player on Program. State signals lead to
 * MediaPlayerControls::refresh(), which derives one PlayerPanelState, compares it with the one
 * shown and updates the widgets that differ. The running position takes its own path: each clocked
 * widget owns a MediaClockFollower that calls its refresh(), so a tick does not touch the rest of
 * the panel. Operator input leaves through the ProgramPlayerActions callbacks, and an empty
 * callback is skipped. The scrubber and the volume slider are written by both sides, so each
 * carries a mark that tells the panel's own writes from the operator's.
 */
#include "ui/playlists/MediaPlayerControls.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Clocks.h"
#include "app/MediaState.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/StreamingState.h"
#include "control/DeckState.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/model/PlainToolTip.h"

namespace velmorant {

namespace {

QColor secondaryOf(const QWidget* widget) { return Theme::secondary(colorSchemeOf(widget)); }

// Leaves the palette alone when the colour already matches, since refresh() calls this for the
// name on every change it applies.
void setInk(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    if (palette.color(QPalette::WindowText) == color) return;
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QIcon symbol(std::string_view name, const QWidget* widget) {
    return QIcon(SymbolIcon::pixmap(name, 16, Theme::primary(colorSchemeOf(widget))));
}

QToolButton* transportButton(QWidget* parent, std::string_view name, const QString& title, const QString& help,
                             const QString& accessible) {
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setIcon(symbol(name, parent));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setToolTip(help);
    button->setAccessibleName(accessible);
    return button;
}

/// The volume slider reads its value as a percentage.
class VolumeSlider : public QSlider {
public:
    using QSlider::QSlider;
};

// Presents the slider's 0 to 1000 ticks to assistive tools as a value from 0.0 to 1.0, and its
// text as a percentage.
class VolumeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit VolumeAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Slider) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return QString::number(MediaPlayerTexts::volumePercent(static_cast<float>(slider()->value()) / 1000.0f)) +
                   " percent";
        return QAccessibleWidget::text(t);
    }
    // The cast matters: the value interface is the second base and sits at another address than
    // the object's start, and a void pointer no longer carries the type needed to correct that.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return slider()->value() / 1000.0; }
    // Goes through the slider, so 0.25 becomes tick 250, values out of range are clamped, and
    // valueChanged sends the volume out just as a drag does.
    void setCurrentValue(const QVariant& value) override { slider()->setValue(qRound(value.toDouble() * 1000)); }
    QVariant maximumValue() const override { return 1.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    // The unchecked cast relies on volumeFactory() creating this interface for a VolumeSlider and
    // nothing else.
    QSlider* slider() const { return static_cast<QSlider*>(widget()); }
};

// The cast decides, not the class name Qt passes: VolumeSlider has no meta object of its own and
// is reported under its base class. Returning null leaves other objects to the remaining
// factories.
QAccessibleInterface* volumeFactory(const QString&, QObject* object) {
    if (auto* slider = dynamic_cast<VolumeSlider*>(object)) return new VolumeAccessible(slider);
    return nullptr;
}

}  // namespace

// ---- The clock.

MediaClockFollower::MediaClockFollower(Clocks& clocks, std::function<void()> changed)
    : clocks_(clocks), changed_(std::move(changed)) {}

// Repeating the current state does nothing, so there is one clock connection at most. active_ is
// set before changed_() runs because the owner's refresh reads position(), which depends on it:
// switching on shows the clock's position at once, switching off shows 0.
void MediaClockFollower::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active)
        clock_ = clocks_.connect(ClocksSnapshot::Field::mediaPosition, [this] { changed_(); });
    else
        clock_.disconnect();
    changed_();
}

// Gives 0 while inactive and for a NaN or infinite clock value, so the callers can format and
// convert the result without checking it.
double MediaClockFollower::position() const {
    if (!active_) return 0;
    const double position = clocks_.mediaPosition();
    return std::isfinite(position) ? position : 0;
}

// ---- The time text.

MediaProgramTimeText::MediaProgramTimeText(Clocks& clocks, QWidget* parent)
    : ClockedLabel(parent), clock_(clocks, [this] { refresh(); }) {
    QFont font = Fonts::callout();
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    useSecondaryText(this);
    // A fixed size wide enough for "0:00:00 / 0:00:00", so a changing text never asks the panel to
    // lay out again.
    setFixedSize(fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 / 00:00:00")), fontMetrics().height());
    // Activating calls refresh(), which also writes the first text and spoken name.
    clock_.setActive(true);
}

void MediaProgramTimeText::setDuration(double duration) {
    if (duration == duration_) return;
    duration_ = duration;
    refresh();
}

void MediaProgramTimeText::setActive(bool active) { clock_.setActive(active); }

// Runs on every clock notification, so text and spoken name are each written only when they
// differ; ticks that format to the same text cause no repaint.
void MediaProgramTimeText::refresh() {
    const double position = clock_.position();
    const QString next = QString::fromStdString(MediaPlayerTexts::timeText(position, duration_));
    if (next != text()) setText(next);
    const QString spoken = QString::fromStdString(MediaPlayerTexts::spokenTime(position, duration_));
    if (spoken != accessibleName()) setAccessibleName(spoken);
}

void ClockedLabel::paintEvent(QPaintEvent* event) {
    ++paints_;
    QLabel::paintEvent(event);
}

// ---- The scrubber.

MediaProgramScrubber::MediaProgramScrubber(Clocks& clocks, std::function<void(double)> seek, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), clock_(clocks, [this] { refresh(); }), seek_(std::move(seek)) {
    setToolTip("Position. Drag to move the media on Program; viewers see the jump.");
    setAccessibleName("Media position");
    setMinimumWidth(60);
    // Steps are counted in slider ticks: an arrow key moves one second, a page step ten.
    setSingleStep(ticksPerSecond);
    setPageStep(10 * ticksPerSecond);
    // valueChanged also fires when refresh() moves the handle; userValue() tells the two apart by
    // applying_.
    connect(this, &QSlider::valueChanged, this, [this](int ticks) { userValue(ticks); });
    connect(this, &QSlider::sliderReleased, this, [this] { released(); });
    // This first pass runs with the clock still inactive and sets the range with the handle at 0.
    // Activating then runs refresh() again with the real position.
    refresh();
    clock_.setActive(true);
}

double MediaProgramScrubber::rangeSeconds() const { return MediaPlayerTexts::scrubRange(duration_); }

double MediaProgramScrubber::shownSeconds() const { return static_cast<double>(value()) / ticksPerSecond; }

void MediaProgramScrubber::setDuration(double duration) {
    if (duration == duration_) return;
    duration_ = duration;
    refresh();
}

void MediaProgramScrubber::setActive(bool active) { clock_.setActive(active); }

// The negated test catches NaN as well as zero and negative input, all of which give 0. The upper
// limit comes before the cast because converting a double beyond the int range is undefined.
static int toTicks(double seconds) {
    const double ticks = std::round(seconds * MediaProgramScrubber::ticksPerSecond);
    if (!(ticks > 0)) return 0;
    return ticks >= INT_MAX ? INT_MAX : static_cast<int>(ticks);
}

void MediaProgramScrubber::refresh() {
    // Covers setRange() too: shrinking the range can clamp the value and emit valueChanged, which
    // would otherwise be taken for a scrub and seek Program.
    applying_ = true;
    const int top = toTicks(rangeSeconds());
    // The range has to come before the value, as the slider clamps to its current maximum. If the
    // top grows from 100 to 500 with the position at 300, the other order would leave the handle
    // at 100.
    if (maximum() != top) setRange(0, top);
    // While the operator holds a scrub position it wins over the clock, so ticks do not pull the
    // handle from under the pointer.
    const double shown = scrub_ ? *scrub_ : clock_.position();
    // A position beyond the end rests at the top. Capping before the comparison also avoids a
    // pointless setValue() on each further tick.
    const int ticks = std::min(toTicks(shown), top);
    if (value() != ticks) setValue(ticks);
    applying_ = false;
}

// During a drag this only remembers the latest position, so a drag over many values ends in a
// single seek from released().
void MediaProgramScrubber::userValue(int ticks) {
    if (applying_) return;
    scrub_ = static_cast<double>(ticks) / ticksPerSecond;
    // A key step has no end of editing: it seeks at once.
    if (!isSliderDown()) released();
}

// Without a scrub position, as when the handle is pressed and let go unmoved, nothing is sought.
// The position is taken out before seek_ runs, so a clock notification during the seek, and the
// refresh() after it, follow the clock again.
void MediaProgramScrubber::released() {
    if (!scrub_) return;
    const double to = *std::exchange(scrub_, std::nullopt);
    if (seek_) seek_(to);
    refresh();
}

void MediaProgramScrubber::mousePressEvent(QMouseEvent* event) {
    // A press in the track moves the handle there and holds it, instead of paging.
    if (event->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // A press on the handle itself needs no jump and goes to QSlider unchanged.
        if (!handle.contains(event->position().toPoint())) {
            const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
            // The handle's left edge travels over the groove less the handle's own width. The
            // minimum of 1 keeps the span valid when the groove is no wider than the handle.
            const int span = std::max(1, groove.width() - handle.width());
            // Half the handle is subtracted so that its middle lands under the pointer. With a 200
            // wide groove at 0 and a 20 wide handle, the span is 180 and a press at 100 gives 90,
            // the middle of the range.
            const int x = qRound(event->position().x()) - groove.x() - handle.width() / 2;
            const int ticks = QStyle::sliderValueFromPosition(minimum(), maximum(), x, span, option.upsideDown);
            // Must come before setValue(): userValue() then sees the slider held and keeps the
            // position. In the other order it would take the change for a key step and seek on the
            // press.
            setSliderDown(true);
            setValue(ticks);
        }
    }
    // The handle is now under the pointer, so QSlider starts an ordinary drag, whose release ends
    // in released().
    QSlider::mousePressEvent(event);
}

void MediaProgramScrubber::paintEvent(QPaintEvent* event) {
    ++paints_;
    QSlider::paintEvent(event);
}

// ---- The time left.

MediaProgramRemaining::MediaProgramRemaining(MediaState& media, Clocks& clocks, QWidget* parent)
    : ClockedLabel(parent), media_(media), clock_(clocks, [this] { refresh(); }) {
    setFont(Fonts::monospacedCaption());
    setTextFormat(Qt::PlainText);
    useSecondaryText(this);
    // Fixed to the width of a minus sign and eight characters, so a changing text does not make
    // the surrounding layout run again.
    setFixedSize(fontMetrics().horizontalAdvance(QStringLiteral("\u221200:00:00")), fontMetrics().height());
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The time left depends on the player's status as well as on the clock, so either one
    // refreshes it.
    mediaChanged_ = media.media.connect([this](const MediaStatus&) { refresh(); });
    clock_.setActive(true);
}

void MediaProgramRemaining::setActive(bool active) { clock_.setActive(active); }

void MediaProgramRemaining::refresh() {
    const QString next = QString::fromStdString(MediaPlayerTexts::programRemaining(media_.media().player, clock_.position()));
    if (next != text()) setText(next);
}


// ---- The panel.

MediaPlayerControls::MediaPlayerControls(MediaState& media, ProgramState& program, StreamingState& streaming,
                                         OutputsState& outputs, Clocks& clocks, ProgramStatusQueries& status,
                                         ProgramPlayerActions actions, QWidget* parent)
    : QWidget(parent), media_(media), program_(program), clocks_(clocks), status_(status), actions_(std::move(actions)) {
    // A static initialiser runs once per process, so further panels do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(volumeFactory);
        return true;
    }();
    (void)installed;
    build();
    // Generic because each signal carries its own type. The value is ignored: refresh() reads the
    // whole state anew, whichever signal came.
    auto later = [this](const auto&) { refresh(); };
    connections_.push_back(media_.media.connect(later));
    connections_.push_back(program_.program.connect(later));
    connections_.push_back(streaming.stream.connect(later));
    connections_.push_back(streaming.extraStreams.connect(later));
    connections_.push_back(outputs.hardwareOutput.connect(later));
    connections_.push_back(outputs.ndiOutput.connect(later));
    refresh(true);
}

MediaPlayerControls::~MediaPlayerControls() = default;

void MediaPlayerControls::build() {
    setAccessibleName("Program player");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);

    auto* headerRow = new QWidget(this);
    header_ = new QHBoxLayout(headerRow);
    header_->setContentsMargins(0, 0, 0, 0);
    header_->setSpacing(4);
    const QFont semibold = Fonts::callout(QFont::DemiBold);
    onAirSymbol_ = new QLabel(headerRow);
    label_ = new QLabel(headerRow);
    auto* dot = new QLabel(QStringLiteral("·"), headerRow);
    // The item's name gives way first: elided at its end, whole in its tool tip.
    auto* name = new ElidingLabel(headerRow);
    name->setElideMode(Qt::ElideRight);
    name->setMinimumWidth(0);
    // Ignoring the size hint keeps a long name from widening the panel; the stretch given below
    // hands the label whatever room is left.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    name_ = name;
    position_ = new QLabel(headerRow);
    for (QLabel* text : {label_, dot, name_}) {
        text->setFont(semibold);
        text->setTextFormat(Qt::PlainText);
    }
    useSecondaryText(dot);
    position_->setFont(Fonts::monospacedCaption());
    position_->setTextFormat(Qt::PlainText);
    useSecondaryText(position_);
    time_ = new MediaProgramTimeText(clocks_, headerRow);
    header_->addWidget(onAirSymbol_);
    header_->addWidget(label_);
    header_->addWidget(dot);
    header_->addWidget(name_, 1);
    header_->addWidget(position_);
    header_->addSpacing(4);
    header_->addWidget(time_);
    column->addWidget(headerRow);

    controlsRow_ = new QWidget(this);
    controls_ = new QHBoxLayout(controlsRow_);
    controls_->setContentsMargins(0, 0, 0, 0);
    controls_->setSpacing(6);
    previous_ = transportButton(controlsRow_, "backward.end.fill", "Previous Item",
                                "Previous Item. Plays the item before this one.", "Previous item");
    // Created bare: its text, icon, width and tool tip depend on the state and are filled in by
    // refresh().
    play_ = new QToolButton(controlsRow_);
    stop_ = transportButton(controlsRow_, "stop.fill", "Stop",
                            "Stop. Stops the media player; Program holds its last frame.", "Stop media");
    next_ = transportButton(controlsRow_, "forward.end.fill", "Next Item", "Next Item. Plays the next item now.",
                            "Next item");
    scrubber_ = new MediaProgramScrubber(clocks_, [this](double to) {
        if (actions_.seek) actions_.seek(to);
    }, controlsRow_);
    for (QWidget* control : std::initializer_list<QWidget*>{previous_, play_, stop_, next_}) controls_->addWidget(control);
    controls_->addWidget(scrubber_, 1);
    column->addWidget(controlsRow_);
    // Layout requests for the contents of the two rows are delivered to the rows, so the panel has
    // to watch them to count those too.
    headerRow->installEventFilter(this);
    controlsRow_->installEventFilter(this);

    // Belongs to no layout yet. The forced refresh() at the end of construction calls
    // placeVolume(), which puts it into one of the rows.
    volumeGroup_ = new QWidget(this);
    auto* volumeRow = new QHBoxLayout(volumeGroup_);
    volumeRow->setContentsMargins(0, 0, 0, 0);
    volumeRow->setSpacing(4);
    mute_ = new QToolButton(volumeGroup_);
    mute_->setAutoRaise(true);
    mute_->setFixedWidth(18);
    volume_ = new VolumeSlider(Qt::Horizontal, volumeGroup_);
    volume_->setRange(0, 1000);
    volume_->setFixedWidth(70);
    volume_->setToolTip("Media volume. How loud media audio is on Program.");
    volume_->setAccessibleName("Media volume");
    volumeRow->addWidget(mute_);
    volumeRow->addWidget(volume_);

    connect(previous_, &QToolButton::clicked, this, [this] {
        if (actions_.previous) actions_.previous();
    });
    connect(next_, &QToolButton::clicked, this, [this] {
        if (actions_.next) actions_.next();
    });
    connect(stop_, &QToolButton::clicked, this, [this] {
        if (actions_.stop) actions_.stop();
    });
    // The state shown at the moment of the click decides: without media on Program the button puts
    // it there, otherwise it toggles between play and pause.
    connect(play_, &QToolButton::clicked, this, [this] {
        if (!shown_.mediaOnProgram) {
            if (actions_.playOnProgram) actions_.playOnProgram();
        } else if (actions_.togglePlayPause) {
            actions_.togglePlayPause();
        }
    });
    // Asks for the opposite of what is shown. The button itself changes when a state signal
    // reports the new value.
    connect(mute_, &QToolButton::clicked, this, [this] {
        if (actions_.setMuted) actions_.setMuted(!shown_.isMuted);
    });
    connect(volume_, &QSlider::valueChanged, this, [this](int value) {
        // Lets the operator's changes out and holds back those refresh() makes. Echoing the latter
        // would alter the volume by rounding: 0.3337 is shown as tick 334 and would be sent back
        // as 0.334.
        if (drawn_ && volume_->property("applying").toBool()) return;
        if (actions_.setVolume) actions_.setVolume(static_cast<float>(value) / 1000.0f);
    });
}

QColor MediaPlayerControls::onAirColor() const {
    return colorSchemeOf(this) == ColorScheme::dark ? Theme::onAir() : Theme::onAirRed();
}

// Pauses the clocked widgets alone, which then read position 0; the state signals go on updating
// the rest of the panel.
void MediaPlayerControls::setActive(bool active) {
    time_->setActive(active);
    scrubber_->setActive(active);
}

void MediaPlayerControls::refresh(bool force) {
    // On air needs both media as Program's source and a Program that is going out. With another
    // source the status is not even asked.
    const auto next =
        PlayerPanelState::from(media_.media(), program_.program().source,
                               program_.program().source == ProgramSource::media && programIsOnAir(status_.deckValues()));
    if (!force && drawn_ && next == shown_) return;
    const PlayerPanelState before = shown_;
    const bool first = force || !drawn_;
    // Stored before any widget is touched, because the slots of play, mute and volume read shown_
    // and drawn_. The old state is kept in `before` for the comparisons below.
    shown_ = next;
    drawn_ = true;

    // `first` forces each block once: the new state may equal the initial one while the widgets
    // are still blank.
    if (first || before.onAir != next.onAir) {
        onAirSymbol_->setVisible(next.onAir);
        if (next.onAir) onAirSymbol_->setPixmap(SymbolIcon::pixmap("dot.radiowaves.left.and.right", 14, onAirColor()));
        setInk(label_, next.onAir ? onAirColor() : secondaryOf(this));
    }
    if (label_->text().toStdString() != next.label) label_->setText(QString::fromStdString(next.label));
    if (name_->text().toStdString() != next.name) {
        name_->setText(QString::fromStdString(next.name));
        name_->setToolTip(plainToolTip(name_->text()));
    }
    setInk(name_, next.loaded ? Theme::primary(colorSchemeOf(this)) : secondaryOf(this));
    position_->setVisible(next.loaded);
    if (position_->text().toStdString() != next.position) position_->setText(QString::fromStdString(next.position));
    time_->setDuration(next.duration);
    scrubber_->setDuration(next.duration);

    // The volume group moves together with this switch. Left in the controls row, it would vanish
    // with the row when nothing is loaded.
    if (first || before.loaded != next.loaded) {
        time_->setVisible(next.loaded);
        controlsRow_->setVisible(next.loaded);
        placeVolume(next.loaded);
    }

    // The title stands for the whole look of the button. Symbol, help and width are applied only
    // when it changes, so a state that alters one of them has to alter the title too.
    if (first || before.playTitle != next.playTitle) {
        play_->setText(QString::fromStdString(next.playTitle));
        play_->setIcon(symbol(next.playSymbol, this));
        play_->setToolButtonStyle(next.playShowsTitle ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // setFixedWidth() sets both minimum and maximum, so the wide form has to release both
        // again.
        if (next.playShowsTitle)
            play_->setMinimumWidth(0), play_->setMaximumWidth(QWIDGETSIZE_MAX);
        else
            play_->setFixedWidth(24);
        play_->setToolTip(QString::fromStdString(next.playHelp));
        play_->setAccessibleName(QString::fromStdString(next.playTitle));
    }
    if (first || before.isMuted != next.isMuted) {
        mute_->setText(next.isMuted ? "Unmute" : "Mute");
        mute_->setIcon(symbol(next.isMuted ? "speaker.slash.fill" : "speaker.wave.2.fill", this));
        mute_->setToolTip(next.isMuted ? "Unmute. Media audio plays again." : "Mute. Silences media audio on Program.");
        mute_->setAccessibleName(next.isMuted ? "Unmute media" : "Mute media");
    }
    // A status arriving while the operator drags would yank the handle back.
    if (!volume_->isSliderDown()) {
        const int ticks = qRound(next.volume * 1000);
        if (volume_->value() != ticks) {
            // setValue() emits valueChanged before it returns, so the mark needs to last for this
            // one call only.
            volume_->setProperty("applying", true);
            volume_->setValue(ticks);
            volume_->setProperty("applying", false);
        }
    }
}

void MediaPlayerControls::placeVolume(bool inControls) {
    // The volume group ends the header while nothing is loaded and the controls row while an
    // item is.
    if (volumePlaced_ && volumeInControls_ == inControls) return;
    // Removing a widget from a layout that does not hold it has no effect, so both rows can be
    // cleared without asking which one had it.
    header_->removeWidget(volumeGroup_);
    controls_->removeWidget(volumeGroup_);
    if (inControls) {
        volumeGroup_->setParent(controlsRow_);
        controls_->addWidget(volumeGroup_);
    } else {
        volumeGroup_->setParent(header_->parentWidget());
        header_->addWidget(volumeGroup_);
    }
    // setParent() hides a widget even if it was visible before, so it has to be shown again after
    // each move.
    volumeGroup_->show();
    volumePlaced_ = true;
    volumeInControls_ = inControls;
}

bool MediaPlayerControls::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) ++layouts_;
    return QWidget::event(event);
}

// Counts into the same total as event() and passes the base class's answer on, so the rows still
// handle their events.
bool MediaPlayerControls::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) ++layouts_;
    return QWidget::eventFilter(watched, event);
}

void MediaPlayerControls::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change leaves the state equal, so an unforced refresh() would return early and
    // keep the old ink in the labels and in the play and mute icons. drawn_ holds back events that
    // arrive during construction, before the widgets exist. setInk() changes the labels' palettes,
    // not the panel's, so this does not set itself off again.
    if (event->type() == QEvent::PaletteChange && drawn_) refresh(true);
}

}  // namespace velmorant
