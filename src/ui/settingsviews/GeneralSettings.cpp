/*
 * Builds the toggles and the transition picker, each with a callback that writes its value
 * straight to the settings. Values live in two places: typed settings with their own change
 * signals, and interface flags in a key store that may be absent. Changes to either kind come back
 * through refresh(), which reads the whole page again, so the widgets hold no state of their own
 * that has to be kept in step. The constructor makes the controls first, connects the signals next
 * and fills in the values last.
 */
#include "ui/settingsviews/GeneralSettings.h"

#include <QVBoxLayout>

#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsKeyChanges.h"
#include "settings/SettingsReaders.h"
#include "ui/kit/model/DisplayTitles.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/SettingsControls.h"

namespace velmorant {

namespace {

// Falls back in two cases: there is no store, or the value under the key does not read as a flag.
// With nothing stored under "deck.tips.show" and a fallback of true, the result is true; a stored
// false still wins over that fallback.
bool storedFlag(const AppSettings& settings, const char* key, bool fallback) {
    const auto& defaults = settings.defaults();
    return defaults ? SettingsReaders::flag(defaults->object(key)).value_or(fallback) : fallback;
}

// Without a store the write is dropped silently, which matches storedFlag(): the flag then goes on
// reading as its fallback.
void storeFlag(AppSettings& settings, const char* key, bool on) {
    if (const auto& defaults = settings.defaults()) defaults->set(key, on);
}

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid for callers that hold it.
const std::vector<TransitionStyle>& GeneralSettings::transitionPresets() {
    static const std::vector<TransitionStyle> presets{TransitionStyle::cut(), TransitionStyle::fade(0.5),
                                                      TransitionStyle::dissolve(0.5), TransitionStyle::dissolve(1)};
    return presets;
}

// The learned flags are cleared before the show flag is written. An observer of the show key, as
// this page is, therefore finds the hints already reset when it runs. Turning the tips off skips
// the clearing, so what was learned is still recorded.
void GeneralSettings::setTipsShown(AppSettings& settings, bool on) {
    if (on) {
        storeFlag(settings, tipsRemoveLearnedKey, false);
        storeFlag(settings, tipsClipLearnedKey, false);
    }
    storeFlag(settings, tipsShowKey, on);
}

// The setting is written before the restart, so a monitor that reads it while restarting finds the
// new value. It is static and takes what it needs, so the same pair of steps can be run without a
// page.
void GeneralSettings::setMonitorInputsWhenIdle(OperatorActions& actions, AppSettings& settings, bool on) {
    settings.monitorInputsWhenIdle.set(on);
    actions.restartMonitor();
}

GeneralSettings::GeneralSettings(OperatorActions& actions, AppSettings& settings, QWidget* parent)
    : QWidget(parent), actions_(actions), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    // The callbacks below capture s by reference. Since s is itself a reference, they reach the
    // AppSettings object and not this local name, so they stay valid after the constructor
    // returns, as long as the settings outlive the page.
    AppSettings& s = settings_;

    SettingsGroup* launch = form->addSection(QStringLiteral("At Launch"));
    autoStart_ = addToggle(launch, QStringLiteral("Start recording automatically"), {},
                           [&s](bool on) { s.autoStartCapture.set(on); });
    resume_ = addToggle(launch, QStringLiteral("Resume recording when the input reconnects"), {},
                        [&s](bool on) { s.resumeOnReconnect.set(on); });

    SettingsGroup* idle = form->addSection(
        QStringLiteral("When Not Recording"),
        QStringLiteral("Preview, the input tiles and the meters show the inputs; nothing is written until you record. "
                       "After Stop the recording stays in the timeline, cued in Vazaro: Take puts it on Program like a "
                       "clip."));
    monitor_ = addToggle(idle, QStringLiteral("Show the inputs"), {},
                         [this](bool on) { setMonitorInputsWhenIdle(actions_, settings_, on); });
    keep_ = addToggle(idle, QStringLiteral("Keep the recording in the timeline after Stop"), {},
                      [&s](bool on) { s.keepRecordingAfterStop.set(on); });

    SettingsGroup* deck = form->addSection(
        QStringLiteral("Deck"), QStringLiteral("When off, the status bar shows only Recording, Disk, Audio and what needs "
                                               "attention."));
    tips_ = addToggle(deck, QStringLiteral("Show timeline tips"),
                      QStringLiteral("Hints under the timeline until you have removed something and saved a clip. "
                                     "Turning this on shows them all again."),
                      [this](bool on) { setTipsShown(settings_, on); });
    meters_ = addToggle(deck, QStringLiteral("Show all meter channels"),
                        QStringLiteral("When off, a channel's meter appears once it carries sound."),
                        [this](bool on) { storeFlag(settings_, metersShowAllKey, on); });
    status_ = addToggle(deck, QStringLiteral("Always show all status items"), {},
                        [this](bool on) { storeFlag(settings_, statusShowAllKey, on); });

    SettingsGroup* program = form->addSection(
        QStringLiteral("Program"),
        QStringLiteral("Used when Program switches between Delay, Input, Vazaro and Media. Cut is instant and never "
                       "costs processor time; fades and dissolves composite on the processor while they run."));
    std::vector<SettingsPicker<TransitionStyle>::Entry> entries;
    for (const TransitionStyle& style : transitionPresets())
        entries.push_back({QString::fromStdString(title(style)), style});
    transition_ = new SettingsPicker<TransitionStyle>(QStringLiteral("Transition between sources"), std::move(entries),
                                                      [&s](const TransitionStyle& style) { s.programTransition.set(style); });
    program->addRow(QStringLiteral("Transition between sources"), transition_);

    // Changes made elsewhere (a menu, another window) show at once.
    auto any = [this](const auto&) { refresh(); };
    connections_.push_back(s.autoStartCapture.connect(any));
    connections_.push_back(s.resumeOnReconnect.connect(any));
    connections_.push_back(s.monitorInputsWhenIdle.connect(any));
    connections_.push_back(s.keepRecordingAfterStop.connect(any));
    connections_.push_back(s.programTransition.connect(any));
    // Interface flags have no signal of their own, so their keys are observed one by one. The two
    // learned keys are left out because no control shows them.
    if (const auto& defaults = s.defaults())
        for (const char* key : {tipsShowKey, statusShowAllKey, metersShowAllKey})
            connections_.push_back(DefaultsKeyChanges::observe(*defaults, key, [this] { refresh(); }));
    // The toggles were made without a value; this call gives them their first one.
    refresh();
}

GeneralSettings::~GeneralSettings() = default;

// Searches the whole widget tree under the page for an exact match of the visible text, so
// rewording a toggle's title breaks lookups by the old one. Returns null when no box has that
// text.
QCheckBox* GeneralSettings::toggle(const QString& title) const {
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (box->text() == title) return box;
    return nullptr;
}

// Must run after every control exists, since it touches each of them without a null check.
void GeneralSettings::refresh() {
    const AppSettings& s = settings_;
    showToggle(autoStart_, s.autoStartCapture());
    showToggle(resume_, s.resumeOnReconnect());
    showToggle(monitor_, s.monitorInputsWhenIdle());
    showToggle(keep_, s.keepRecordingAfterStop());
    // The fallbacks decide what a fresh store shows: tips on, the two "show all" switches off.
    showToggle(tips_, storedFlag(settings_, tipsShowKey, true));
    showToggle(meters_, storedFlag(settings_, metersShowAllKey, false));
    showToggle(status_, storedFlag(settings_, statusShowAllKey, false));
    transition_->showValue(s.programTransition());
}

}  // namespace velmorant
