/*
 * Builds what the Program Delay page shows from one Inputs value and keeps no state between calls.
 * derive fills a ViewState and takes its lists and the media footer from the builders above it,
 * while emergencyFallback works the other way and turns a picked tag back into a setting. The
 * builders are handed the stored values as well as the presets, so a stored value that no preset
 * covers can still get an entry of its own.
 */
#include "ui/settingsviews/model/ProgramDelaySettingsRules.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "delay/SafetyBuffer.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

using Choice = ProgramDelaySettingsRules::Choice;

// Only the label is formatted; the value stays the exact double, so a picked entry gives back the
// same seconds it was built from.
Choice delayChoice(double seconds) { return {QString::fromStdString(UIFormat::delay(seconds)), QVariant(seconds)}; }

// The default QVariant is invalid, which is what isHeading() tests. Even a 0.0 here would be valid
// and turn the heading into a choice.
Choice heading(const char* title) { return {QString::fromUtf8(title), QVariant()}; }

template <class Values>
bool holds(const Values& values, double value) {
    // The match is exact: 30.0 finds a preset of 30, 30.5 does not. Not a number equals nothing,
    // so it counts as not held.
    return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

std::vector<Choice> ProgramDelaySettingsRules::delayChoices(double delaySeconds) {
    std::vector<Choice> choices{heading("Seconds")};
    for (double seconds : AppSettings::delaySecondPresets) choices.push_back(delayChoice(seconds));
    choices.push_back(heading("Minutes"));
    for (double seconds : AppSettings::programDelayMinutePresets) choices.push_back(delayChoice(seconds));
    // The test reads programDelayPresets(), not the two lists walked above. It has to hold the
    // values of both, or a stored preset missing from it would be listed a second time under
    // Custom.
    if (!holds(AppSettings::programDelayPresets(), delaySeconds)) {
        choices.push_back(heading("Custom"));
        choices.push_back(delayChoice(delaySeconds));
    }
    return choices;
}

std::vector<Choice> ProgramDelaySettingsRules::minimumChoices(double minimumSafety) {
    std::vector<Choice> choices;
    for (double seconds : SafetyBuffer::presets) choices.push_back(delayChoice(seconds));
    // A minimum outside the presets goes last, without a heading and not sorted in among them.
    if (!holds(SafetyBuffer::presets, minimumSafety)) choices.push_back(delayChoice(minimumSafety));
    return choices;
}

// The first entry shows the computed warning but carries 0.0, the value that stands for automatic.
// A minimum of 15 gives 22.5, rounded to 23 for the label, so the label changes with the minimum
// while the value does not.
std::vector<Choice> ProgramDelaySettingsRules::warningChoices(double warning, double minimumSafety) {
    // Halves away from zero, as std::round does.
    const double automatic = std::round(minimumSafety * 1.5);
    std::vector<Choice> choices{
        {QStringLiteral("Automatic (") + text(UIFormat::delay(automatic)) + QStringLiteral(")"), QVariant(0.0)}};
    for (double seconds : AppSettings::delayWarningPresets) choices.push_back(delayChoice(seconds));
    // Zero is already covered by the Automatic entry, so only a positive warning outside the
    // presets is appended.
    if (warning > 0 && !holds(AppSettings::delayWarningPresets, warning)) choices.push_back(delayChoice(warning));
    return choices;
}

std::vector<Choice> ProgramDelaySettingsRules::emergencyChoices(const Inputs& in) {
    // emergencyFallback compares against these same two tags, so a tag changed here must be
    // changed there too.
    std::vector<Choice> choices{{QStringLiteral("The last clean frame, frozen"), QVariant(QStringLiteral("freeze"))},
                                {QStringLiteral("Black"), QVariant(QStringLiteral("black"))}};
    for (const auto& [id, name] : in.assets)
        choices.push_back({QStringLiteral("Media: ") + text(name),
                           QVariant(text(EmergencyFallback::media(id).id()))});
    // The removed asset is no longer among the assets, so its stored id gets an entry here.
    // Without it the emergencyTag that derive sets would match no choice.
    if (in.emergencyMissing) choices.push_back({QStringLiteral("Removed media"), QVariant(text(in.emergency.id()))});
    return choices;
}

std::optional<EmergencyFallback> ProgramDelaySettingsRules::emergencyFallback(const QString& tag) {
    if (tag == QStringLiteral("freeze")) return EmergencyFallback::freezeLastFrame();
    if (tag == QStringLiteral("black")) return EmergencyFallback::black();
    // Skips the six characters of "media-" and parses the rest as the UUID; text that does not
    // parse falls through to none.
    if (const auto id = Uuid::parse(tag.mid(6).toStdString())) return EmergencyFallback::media(*id);
    return std::nullopt;
}

// The first sentence depends on waitsForMedia alone. The other two are added independently of it
// and of each other, and each starts with a space because it follows earlier text.
QString ProgramDelaySettingsRules::mediaFooter(bool waitsForMedia, bool changesBySpeed, bool catchUpAtPauses) {
    QString footer = waitsForMedia ? QStringLiteral("Nothing said while a video plays is skipped: Program comes back to "
                                                    "Delay where it left it, and the delay is longer by the video's "
                                                    "length.")
                                   : QStringLiteral("The delay keeps running behind the Media: coming back to Delay "
                                                    "skips what was said meanwhile.");
    if (changesBySpeed)
        footer += QStringLiteral(" With Change the delay by speed, Program then plays a little faster until the delay "
                                 "is back to the one set, and a new delay of up to a minute more is reached by playing "
                                 "a little slower, never by freezing.");
    if (catchUpAtPauses)
        footer += QStringLiteral(" Pauses ahead of Program are shortened too, a quarter second always kept.");
    return footer;
}

QString ProgramDelaySettingsRules::turnOffTitle(bool onAir) {
    return onAir ? QStringLiteral("Turn off the delay while on air?") : QStringLiteral("Turn off the delay?");
}

ProgramDelaySettingsRules::ViewState ProgramDelaySettingsRules::derive(const Inputs& in) {
    ViewState view;
    view.switchOn = in.enabled;
    view.switchEnabled = !in.lockedByStream;
    view.switchHelp =
        in.lockedByStream
            ? QStringLiteral("Program Delay. Stays on while the stream carries Program; end the stream first "
                             "(Ctrl+Shift+E).")
            : QStringLiteral("Program Delay. Program runs behind the live input so mistakes can be removed before "
                             "they air.");
    // The first case that holds wins, so there is one caution at most. A locked switch cannot be
    // turned off, so its reason comes before the on-air warning; when no case holds the text stays
    // empty.
    if (in.lockedByStream)
        view.switchCaution = QStringLiteral("The delay stays on while streaming. End the stream first (Ctrl+Shift+E).");
    else if (in.enabled && in.onAir && in.programOnDelay)
        view.switchCaution = QStringLiteral("On air: turning the delay off sends the live input to viewers at once.");
    else if (in.onRewindsViewers)
        view.switchCaution = QStringLiteral("On air: turning the delay on takes viewers back ") +
                             text(UIFormat::delay(in.delaySeconds)) + QStringLiteral(".");
    view.delayChoices = delayChoices(in.delaySeconds);
    view.delaySeconds = in.delaySeconds;
    // The distance quoted comes from steadySeconds, not from the minimum directly, so the sentence
    // follows SafetyBuffer's own rule.
    if (SafetyBuffer::minimumGoverns(in.delaySeconds, in.minimumSafety))
        view.minimumGovernsCaution =
            QStringLiteral("Minimum Delay is ") + text(UIFormat::delay(in.minimumSafety)) +
            QStringLiteral(": Program never plays closer to live than that, so it runs ") +
            text(UIFormat::delay(SafetyBuffer::steadySeconds(in.delaySeconds, in.minimumSafety))) +
            QStringLiteral(" behind. Lower Minimum Delay for a shorter delay.");
    view.startsWhenBuilt = in.startsWhenBuilt;
    view.startFooter =
        in.startsWhenBuilt
            ? QStringLiteral("Program starts on its own the moment the delay has recorded. Applies the next time the "
                             "delay builds.")
            : QStringLiteral("The delay builds, then waits as Ready. Go To Program (Ctrl+Return, the Program menu, or "
                             "the button on Program and in the delay band) starts the show exactly the delay behind "
                             "Live. Applies the next time the delay builds.");
    view.waitsForMedia = in.waitsForMedia;
    view.changesBySpeed = in.changesBySpeed;
    view.catchUpAtPauses = in.catchUpAtPauses;
    view.speedPercent = in.speedPercent;
    view.mediaFooter = mediaFooter(in.waitsForMedia, in.changesBySpeed, in.catchUpAtPauses);
    view.minimumChoices = minimumChoices(in.minimumSafety);
    view.minimumSafety = in.minimumSafety;
    view.warningChoices = warningChoices(in.warning, in.minimumSafety);
    view.warning = in.warning;
    // Equality counts: a warning of 15 with a minimum of 15 sets the caution, a warning of 20 does
    // not. An automatic warning (0) never sets it.
    view.warningCaution = in.warning > 0 && in.minimumSafety >= in.warning;
    view.snapCuts = in.snapCuts;
    view.audioFadeMs = in.audioFadeMs;
    view.emergencyChoices = emergencyChoices(in);
    // The same id() text is the value of the media choices, so the selected entry can be found by
    // comparing tags.
    view.emergencyTag = text(in.emergency.id());
    view.emergencyCaution = in.emergencyMissing;
    view.killAsks = in.killAsks;
    view.operatorMode = in.operatorMode;
    return view;
}

}  // namespace velmorant
