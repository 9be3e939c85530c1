/*
 * Shows hold, kill and emergency controls whose texts are derived afresh from the model rather
 * than changed piece by piece. A refresh copies the model's values into one input struct, derives
 * the texts and stops early if they equal those on display, so frequent callbacks cost little.
 * Clicks run the other way: they call an operator action and leave the redrawing to the next
 * callback. The rail adds one input of its own, the short caption, and changing it discards the
 * remembered texts.
 */
#include "ui/delay/SafetyRail.h"


#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

#include "app/DelayEditsModel.h"
#include "app/MediaModel.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/delay/DeckButton.h"
#include "ui/kit/AccessibilityHeading.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/KeepsFocusAcrossRestyle.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

/// The values the rail's texts read, copied from the model now.
SafetyRailInputs railInputs(const ProgramStatusQueries& status, const ProgramState& program,
                            const DelayEditsModel& edits, const AppSettings& settings) {
    // One snapshot of the model, the settings and the status answers, so the derivation works on
    // plain values and needs no access to the model.
    SafetyRailInputs in;
    in.state = program.programDelay().state;
    in.enabled = settings.programDelayEnabled();
    in.emergencyActive = edits.isEmergencyActive();
    in.program = program.program().source;
    in.emergencyFallbackShowsMedia = status.emergencyFallbackShowsMedia();
    in.fallback = settings.emergencyFallback().kind();
    in.holdBypassNote = status.holdBypassNote();
    in.killBypassNote = status.killBypassNote();
    return in;
}

}  // namespace

SafetyRail::SafetyRail(OperatorActions& actions, const ProgramStatusQueries& status, const ProgramState& program,
                       const DelayEditsModel& edits, const AppSettings& settings, MediaModel& media,
                       const DelayModelWatch& watch, QWidget* parent)
    : QWidget(parent), actions_(actions), status_(status), program_(program), edits_(edits), settings_(settings) {
    setObjectName("SafetyRail");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Holds all the controls, so disabling this one widget greys out the whole row, caption
    // included, without touching the rail around it.
    body_ = new QWidget(this);
    outer->addWidget(body_);
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    hold_ = new DeckButton(body_);
    hold_->setObjectName("hold");
    hold_->setCapsule(false);
    // Names both titles the button can take, so that changing between Hold and Resume need not
    // move its neighbours.
    hold_->setVariants({"Hold", "Resume"}, true);
    // Goes by the texts on display, so a click does what the button's title says at that moment.
    connect(hold_, &QAbstractButton::clicked, this, [this] {
        texts_.holding ? actions_.deckResumeProgram() : actions_.deckHoldProgram();
    });
    row->addWidget(hold_, 0, Qt::AlignVCenter);
    spacers_[0] = new QWidget(body_);
    row->addWidget(spacers_[0]);

    auto* kill = new QHBoxLayout;
    kill->setSpacing(6);
    caption_ = new QLabel(body_);
    caption_->setObjectName("killCaption");
    caption_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption_->setFont(Fonts::subheadline());
    caption_->setForegroundRole(QPalette::PlaceholderText);
    kill->addWidget(caption_, 0, Qt::AlignVCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    // The index also picks the slot in kills_, which has four. refresh() goes through all four
    // without a null check, so killLengths has to fill each of them and must not have more.
    for (size_t i = 0; i < SafetyRailTexts::killLengths.size(); ++i) {
        const double seconds = SafetyRailTexts::killLengths[i];
        auto* b = new DeckButton(body_);
        // A length of 5 gives the object name kill5, the title "5 s" and the accessible name "Kill
        // last 5 seconds".
        b->setObjectName(QString::fromStdString("kill" + SafetyRailTexts::wholeSeconds(seconds)));
        b->setCapsule(false);
        b->setFont(Fonts::text(b->font().pointSizeF()));
        b->setTitle(QString::fromStdString(SafetyRailTexts::wholeSeconds(seconds) + " s"));
        // Every kill button is as wide as the widest.
        b->setVariants({"15 s"}, false);
        b->setAccessibleName(
            QString::fromStdString("Kill last " + SafetyRailTexts::wholeSeconds(seconds) + " seconds"));
        // The length is captured by value, because the loop variable is gone by the time of the
        // click.
        connect(b, &QAbstractButton::clicked, this, [this, seconds] { actions_.kill(seconds); });
        buttons->addWidget(b);
        kills_[i] = b;
    }
    kill->addLayout(buttons);
    row->addLayout(kill);
    spacers_[1] = new QWidget(body_);
    row->addWidget(spacers_[1]);

    emergency_ = new DeckButton(body_);
    emergency_->setObjectName("emergency");
    emergency_->setCapsule(false);
    emergency_->setVariants({"Emergency", "Clear Emergency"}, true);
    emergency_->setMinimumLabelWidth(112);
    // Asks the model at the click which of the two actions applies, where Hold goes by the
    // displayed texts.
    connect(emergency_, &QAbstractButton::clicked, this, [this] {
        edits_.isEmergencyActive() ? actions_.deckClearEmergency() : actions_.deckEmergencyCut();
    });
    row->addWidget(emergency_, 0, Qt::AlignVCenter);

    // Both start as not prominent and get their real state from refresh(), so they have to exist
    // before its first call.
    holdFocus_ = new KeepsFocusAcrossRestyle(hold_, false);
    emergencyFocus_ = new KeepsFocusAcrossRestyle(emergency_, false);
    auto* heading = new AccessibilityHeading("Safety Rail", this);
    heading->move(0, 0);
    // Gives the spacers their first size; until here they have none set.
    setDeckCompact(false);
    refresh();
    // Subscribes last, once everything that refresh() touches exists.
    connections_ = watch([this] { refresh(); });
    // Whether the emergency shows its media follows the library: media removed from it leaves a
    // frozen frame.
    connections_.push_back(media.mediaDocument.connect([this](const auto&) { refresh(); }));
    connections_.push_back(AccessibilitySettings::current().connect([this](const auto&) { refresh(); }));
}

// Clears the connections before the members go, because their callbacks capture this.
SafetyRail::~SafetyRail() { connections_.clear(); }

// The caption's fixed width depends on the form as well as on the text. Dropping hasTexts_ makes
// refresh() run to its end even if the derived texts happen to be equal.
void SafetyRail::setShortCaption(bool shortCaption) {
    if (shortCaption == shortCaption_) return;
    shortCaption_ = shortCaption;
    hasTexts_ = false;
    refresh();
    updateGeometry();
}

// Has no early return for an unchanged value: the constructor passes false, which compact_ already
// holds, and still needs the spacers sized.
void SafetyRail::setDeckCompact(bool compact) {
    compact_ = compact;
    for (QWidget* s : spacers_) s->setFixedSize(compact ? 8 : 12, 1);
    updateGeometry();
}

// The size policy is fixed and the minimum size hint is this same value, so a layout neither
// stretches nor squeezes the rail.
QSize SafetyRail::sizeHint() const { return layout()->sizeHint(); }

void SafetyRail::refresh() {
    const SafetyRailTexts t = SafetyRailTexts::derive(railInputs(status_, program_, edits_, settings_), shortCaption_);
    const bool reduceMotion = AccessibilitySettings::current().reduceMotion();
    const bool active = edits_.isEmergencyActive();
    // Set before the early return below, because the reduced-motion setting is no part of the
    // texts: a change of it alone must still start or stop the pulse.
    emergency_->setPulse(active && !reduceMotion);
    // hasTexts_ lets the first pass through even if the derived texts equal the default ones in
    // texts_.
    if (hasTexts_ && t == texts_) return;
    hasTexts_ = true;
    texts_ = t;
    body_->setEnabled(!t.off);
    setAccessibleName(QString::fromStdString(t.railAccessible));
    // An empty string removes the rail's own tooltip once the delay is back on.
    setToolTip(t.off ? QString::fromStdString(t.offHelp) : QString());

    hold_->setTitle(QString::fromStdString(t.holdTitle));
    DeckButton::Look holdLook;
    holdLook.symbol = t.holdSymbol;
    // When not holding, the look keeps its default fill and ink and differs just by its symbol.
    if (t.holding) holdLook.fill = Theme::caution(), holdLook.ink = Qt::black;
    hold_->setLook(holdLook);
    hold_->setToolTip(QString::fromStdString(t.holdHelp));
    hold_->setAccessibleName(QString::fromStdString(t.holdAccessible));
    holdFocus_->setProminent(t.holding);

    // The caption is laid out over every text it can take in its form, so it keeps its width.
    caption_->setText(QString::fromStdString(t.caption));
    const QFontMetrics metrics(caption_->font());
    // The widest candidate sets the width, so the kill buttons stay put when, say, "Kill last"
    // gives way to "Waits for recording". A new, longer caption has to be added to this list too,
    // or it would be cut off at the fixed width.
    int captionWidth = 0;
    for (const char* text : shortCaption_ ? std::vector<const char*>{"Kill"}
                                          : std::vector<const char*>{"Kill last", "Waits for recording", "Delay off"})
        captionWidth = std::max(captionWidth, metrics.horizontalAdvance(QString::fromUtf8(text)));
    caption_->setFixedWidth(captionWidth + 2);
    for (size_t i = 0; i < kills_.size(); ++i) kills_[i]->setToolTip(QString::fromStdString(t.killHelp[i]));

    emergency_->setTitle(QString::fromStdString(t.emergencyTitle));
    DeckButton::Look emergencyLook;
    emergencyLook.symbol = "exclamationmark.octagon.fill";
    if (active)
        emergencyLook.fill = onAirTint(), emergencyLook.ink = Qt::white;
    else
        emergencyLook.ink = Theme::inkColor(Theme::Role::destructive, colorSchemeOf(this));
    emergency_->setLook(emergencyLook);
    emergency_->setToolTip(QString::fromStdString(t.emergencyHelp));
    emergency_->setAccessibleName(QString::fromStdString(t.emergencyAccessible));
    emergencyFocus_->setProminent(active);
}

// Shows the reason at the cursor and reports the event as handled. While the delay is on, and for
// events of other types, the base class decides.
bool SafetyRail::event(QEvent* event) {
    // The controls are disabled while off; the rail, enabled, shows why.
    if (event->type() == QEvent::ToolTip && texts_.off) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdString(texts_.offHelp), this);
        return true;
    }
    return QWidget::event(event);
}

}  // namespace velmorant
