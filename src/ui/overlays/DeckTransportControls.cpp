/*
 * Shows the transport row and turns its presses into deck verbs on `OperatorActions`. Signals from
 * the players, the deck's sections, the recording, the archive and the media cue all lead to
 * `refresh`, which reads the model again and sets the row's visibility, its enabled state, the
 * middle button and the speed pop-up. The pop-up sends a chosen speed and then rereads the model
 * in the same way. A step also swaps the model's Alt hook for the length of its call, because the
 * verb asks that hook and not the click.
 */
#include "ui/overlays/DeckTransportControls.h"

#include <string>

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>

#include "app/DeckSectionState.h"
#include "app/FootageQueries.h"
#include "app/MediaState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "control/OperatorActions.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

/// A group button that remembers whether Alt was held at its last press: the step verb asks
/// the keyboard for Alt, and for a click the click's own modifier is the honest answer.
class TransportButton final : public QToolButton {
public:
    using QToolButton::QToolButton;
    bool altAtPress = false;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        altAtPress = event->modifiers().testFlag(Qt::AltModifier);
        QToolButton::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Alt counts when it was down at the press or at the release, so pressing it in between
        // still makes the click an Alt step.
        altAtPress = altAtPress || event->modifiers().testFlag(Qt::AltModifier);
        QToolButton::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Overwrites what an earlier mouse press left, so a click made from the keyboard goes by
        // its own modifiers.
        altAtPress = event->modifiers().testFlag(Qt::AltModifier);
        QToolButton::keyPressEvent(event);
    }
};

// A null `help` means the text is put together at run time by `stepHelp`, because the key names in
// it come from `shortcutText`.
struct ButtonSpec {
    const char* title;
    const char* symbol;
    const char* help;
};

// In the order of `DeckTransportControls::Control`: the constructor fills `buttons_[i]` from
// `specs[i]`, and the rest of the class indexes `buttons_` by that enum. Reordering one without
// the other would tie the verbs to the wrong symbols.
constexpr ButtonSpec specs[] = {
    {"Step Back", "backward.frame.fill", nullptr},
    {"Shuttle Reverse", "backward.fill", "Shuttle Reverse (J). Press again for \u22122\u00D7."},
    {"Play", "play.fill", "Play (Space)"},
    {"Shuttle Forward", "forward.fill", "Shuttle Forward (L). Press again for 2\u00D7."},
    {"Step Forward", "forward.frame.fill", nullptr},
};

/// A step's help names its arrow key as the keyboard writes it here.
std::string stepHelp(const char* title, const char* key) {
    return std::string(title) + " (" + shortcutText(key) + "). " + shortcutText(std::string("Shift+") + key) +
           " steps one second.";
}

QString help(size_t i) {
    if (specs[i].help) return specs[i].help;
    return QString::fromStdString(stepHelp(specs[i].title, i == 0 ? "Left" : "Right"));
}

}  // namespace

TransportSpeedPicker::TransportSpeedPicker(OperatorActions& actions, std::function<ReplaySpeed()> speed, QWidget* parent)
    : QComboBox(parent), actions_(actions), speed_(std::move(speed)) {
    setObjectName("TransportSpeedPicker");
    setAccessibleName("Speed");
    setToolTip("Playback Speed (J, L)");
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Rows are added in the order of `allCases`, so a row's index is also the index of its speed;
    // the handler below and `refresh` both rely on this.
    for (ReplaySpeed speed : ReplaySpeeds::allCases) addItem(QString::fromStdString(title(speed)));
    refresh();
    // Items are told apart by index: raw values are doubles.
    QObject::connect(this, &QComboBox::activated, this, [this](int index) {
        // `activated` is sent for the user's choices and not for `setCurrentIndex`, so a `refresh`
        // that moves the row does not set the deck's speed again.
        if (index < 0 || index >= int(ReplaySpeeds::allCases.size())) return;
        actions_.deckSetSpeed(ReplaySpeeds::allCases[size_t(index)]);
        // Shows the speed the model has after the verb, whatever it made of the request.
        refresh();
    });
}

// Selects the row whose speed equals the model's. When no case matches, the row shown before
// stays.
void TransportSpeedPicker::refresh() {
    const ReplaySpeed speed = speed_();
    for (size_t i = 0; i < ReplaySpeeds::allCases.size(); ++i) {
        if (ReplaySpeeds::allCases[i] == speed && currentIndex() != int(i)) setCurrentIndex(int(i));
    }
}

DeckTransportControls::DeckTransportControls(const DeckTransportSources& sources, bool compact, QWidget* parent)
    : QWidget(parent), sources_(sources), compact_(compact) {
    setObjectName("DeckTransportControls");
    setAccessibleName("Transport");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Always its ideal size: the host never stretches or squeezes it, and its own changes of
    // look never ask the host to lay out again unless its size really changed.
    row->setSizeConstraint(QLayout::SetFixedSize);

    // One joined group: zero spacing inside a shared frame.
    auto* group = new QFrame(this);
    group->setObjectName("TransportGroup");
    group->setFrameShape(QFrame::StyledPanel);
    group_ = group;
    auto* joined = new QHBoxLayout(group);
    joined->setContentsMargins(0, 0, 0, 0);
    joined->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        auto* button = new TransportButton(group);
        button->setObjectName(specs[i].title);
        button->setAccessibleName(specs[i].title);
        button->setToolTip(help(size_t(i)));
        button->setAutoRaise(true);
        button->setIconSize({16, 16});
        joined->addWidget(button);
        buttons_[size_t(i)] = button;
    }
    row->addWidget(group);
    speed_ = new TransportSpeedPicker(sources_.actions, [&status = sources_.status] { return status.deckSpeed(); }, this);
    row->addWidget(speed_);

    // The cast holds because the loop above fills every entry of `buttons_` with a
    // `TransportButton`. `altAtPress` is already set when `clicked` arrives, since the event
    // handlers store it before they call the base class.
    QObject::connect(buttons_[stepBack], &QToolButton::clicked, this, [this] {
        step(-1, static_cast<TransportButton*>(buttons_[stepBack])->altAtPress);
    });
    QObject::connect(buttons_[stepForward], &QToolButton::clicked, this, [this] {
        step(1, static_cast<TransportButton*>(buttons_[stepForward])->altAtPress);
    });
    QObject::connect(buttons_[shuttleReverse], &QToolButton::clicked, this, [this] { sources_.actions.deckShuttleReverse(); });
    QObject::connect(buttons_[playPause], &QToolButton::clicked, this, [this] { sources_.actions.deckPlayPause(); });
    QObject::connect(buttons_[shuttleForward], &QToolButton::clicked, this, [this] { sources_.actions.deckShuttleForward(); });

    // One generic handler serves signals of different value types: the value is ignored and
    // `refresh` reads the model itself.
    auto again = [this](const auto&) { refresh(); };
    connections_.push_back(sources_.replay.replay.connect(again));
    connections_.push_back(sources_.replay.review.connect(again));
    connections_.push_back(sources_.sections.deckFocus.connect(again));
    connections_.push_back(sources_.sections.sidebar.connect(again));
    connections_.push_back(sources_.recording.engine.connect(again));
    connections_.push_back(sources_.replayModel.archive.connect(again));
    connections_.push_back(sources_.media.mediaPreviewCue.connect(again));
    setCompact(compact);
    refresh();
    // The window's appearance may arrive after the row is built, and change while it shows.
    followAppearance(this, [this] { paintSymbols(); });
}

// Compact hides both step buttons and leaves shuttle, play and the speed pop-up.
void DeckTransportControls::setCompact(bool compact) {
    compact_ = compact;
    buttons_[stepBack]->setVisible(!compact_);
    buttons_[stepForward]->setVisible(!compact_);
    updateGeometry();
}

std::vector<QWidget*> DeckTransportControls::shownControls() const {
    std::vector<QWidget*> shown;
    // `isHidden` tells whether a button was hidden explicitly, so the answer is also right before
    // the window is shown, when `isVisible` would be false for every button.
    for (QToolButton* button : buttons_)
        if (!button->isHidden()) shown.push_back(button);
    shown.push_back(speed_);
    return shown;
}

void DeckTransportControls::refresh() {
    // Absent while media is cued, not merely disabled; back as it was once the cue is cleared.
    const bool cued = sources_.media.mediaPreviewCue().has_value();
    // The row is shown again only if a cue hid it here. An unconditional `show` would bring back a
    // row its host had hidden, on any signal that leads to this method.
    if (cued) hide();
    else if (hiddenForCue_) show();
    hiddenForCue_ = cued;
    setEnabled(sources_.footage.hasRecording());
    const bool playing = sources_.status.deckIsPlaying();
    QToolButton* middle = buttons_[playPause];
    // `refresh` runs for many signals that leave the play state alone; the name, the tip and the
    // icons are redone when it flips.
    if (playing != playing_ || middle->accessibleName().isEmpty()) {
        playing_ = playing;
        middle->setAccessibleName(playing ? "Pause" : "Play");
        middle->setToolTip(playing ? "Pause (Space or K)" : "Play (Space)");
        paintSymbols();
    }
    speed_->refresh();
}

void DeckTransportControls::paintSymbols() {
    const QColor ink = Theme::primary(colorSchemeOf(this));
    for (size_t i = 0; i < buttons_.size(); ++i) {
        // The middle button's symbol follows `playing_`, so `playing_` has to be updated before
        // this runs, as `refresh` does.
        const char* symbol = i == playPause ? (playing_ ? "pause.fill" : "play.fill") : specs[i].symbol;
        buttons_[i]->setIcon(SymbolIcon::pixmap(symbol, 32, ink));
    }
}

void DeckTransportControls::step(int64_t frames, bool altHeld) {
    // The verb asks whether Alt is held; for this press the click's modifier answers.
    auto previous = sources_.altKeyHeld;
    // `altKeyHeld` is a reference to the model's own hook, so this assignment changes the model
    // even though `sources_` is const. The answer is replaced just while `deckStep` runs and the
    // earlier hook is then put back.
    sources_.altKeyHeld = [altHeld] { return altHeld; };
    sources_.actions.deckStep(frames);
    sources_.altKeyHeld = std::move(previous);
}

}  // namespace velmorant
