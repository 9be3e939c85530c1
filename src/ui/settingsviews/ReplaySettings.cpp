/*
 * Builds the Vazaro settings page as a form and keeps its controls in step with AppSettings. A
 * typed number is clamped by ReplaySettingsRules before it leaves its row: the delay goes out
 * through the setDelay callback, the rolls straight into their settings. The toggles store the
 * operator's clicks unchanged. In the other direction, a change to a connected setting runs
 * refresh(), which reads the stored values again and redraws the page.
 */
#include "ui/settingsviews/ReplaySettings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "settings/AppSettings.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/SettingsControls.h"
#include "ui/settingsviews/model/ReplaySettingsRules.h"

namespace velmorant {

ReplaySettings::ReplaySettings(AppSettings& settings, std::function<void(double)> setDelay, QWidget* parent)
    : QWidget(parent), settings_(settings), setDelay_(std::move(setDelay)) {
    setObjectName(QStringLiteral("ReplaySettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    // The row and toggle lambdas capture `s` by reference. That binds to the AppSettings object,
    // not to this local name, so they stay valid after the constructor returns; the settings must
    // outlive the page.
    AppSettings& s = settings_;

    SettingsGroup* delay = form->addSection(
        QStringLiteral("Vazaro Delay"),
        QStringLiteral("How far behind live Enter Vazaro (R) cues. Applies to the current replay at once and is "
                       "remembered for the next session."));
    delay_ = new NumberRow(
        QStringLiteral("Vazaro delay"), [&s] { return s.defaultDelaySeconds(); },
        [this](double typed) { setDelay_(ReplaySettingsRules::clampedDelay(typed)); }, QStringLiteral("s"), 80);
    delay->addRow(QStringLiteral("Vazaro delay"), delay_);

    SettingsGroup* playback = form->addSection(QStringLiteral("Playback"));
    pause_ = addToggle(playback, QStringLiteral("Pause when entering Vazaro"), {},
                       [&s](bool on) { s.pauseOnEnterReplay.set(on); });
    return_ = addToggle(playback, ReplaySettingsRules::returnToLiveTitle(s.programDelayEnabled()), {},
                        [&s](bool on) { s.returnToLiveAtBufferEnd.set(on); });

    SettingsGroup* clips = form->addSection(QStringLiteral("Clips"));
    preRoll_ = new NumberRow(
        QStringLiteral("Pre-roll"), [&s] { return s.preRollSeconds(); },
        [&s](double typed) { s.preRollSeconds.set(ReplaySettingsRules::clampedRoll(typed)); }, QStringLiteral("s"),
        80);
    postRoll_ = new NumberRow(
        QStringLiteral("Post-roll"), [&s] { return s.postRollSeconds(); },
        [&s](double typed) { s.postRollSeconds.set(ReplaySettingsRules::clampedRoll(typed)); }, QStringLiteral("s"),
        80);
    clips->addRow(QStringLiteral("Pre-roll"), preRoll_);
    clips->addRow(QStringLiteral("Post-roll"), postRoll_);

    // Takes settings of different value types and ignores the new value, since refresh() reads
    // them all again.
    auto any = [this](const auto&) { refresh(); };
    connections_.push_back(s.defaultDelaySeconds.connect(any));
    connections_.push_back(s.pauseOnEnterReplay.connect(any));
    connections_.push_back(s.returnToLiveAtBufferEnd.connect(any));
    connections_.push_back(s.preRollSeconds.connect(any));
    connections_.push_back(s.postRollSeconds.connect(any));
    // The page has no control for this setting, but the title of the return toggle depends on it.
    connections_.push_back(s.programDelayEnabled.connect(any));
    // Must follow the creation of all rows and toggles, which refresh() dereferences; it also
    // gives the toggles their first checked state.
    refresh();
}

ReplaySettings::~ReplaySettings() = default;

void ReplaySettings::refresh() {
    const AppSettings& s = settings_;
    showToggle(pause_, s.pauseOnEnterReplay());
    showToggle(return_, s.returnToLiveAtBufferEnd());
    const QString title = ReplaySettingsRules::returnToLiveTitle(s.programDelayEnabled());
    if (return_->text() != title) {
        return_->setText(title);
        return_->setAccessibleName(title);
    }
    // A field being typed into keeps its text; it shows the stored value when it commits.
    for (NumberRow* row : {delay_, preRoll_, postRoll_})
        if (!row->field()->hasFocus()) row->refresh();
}

}  // namespace velmorant
