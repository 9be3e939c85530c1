/*
 * Each handler compares a change with what was last spoken or seen, reads the model's present
 * values, and either speaks through `say` or starts a timer that looks again later. The handlers
 * share marks, such as when the source or the stream last flipped and whether a safety hold was
 * heard, so that one can stay silent about what another covers. `appear` sets the starting marks
 * and belongs before the first change.
 */
#include "control/DeckAnnouncer.h"

#include <cmath>
#include <unordered_set>

#include "base/TrimmedText.h"
#include "control/DeckSpeech.h"
#include "format/UIFormat.h"
#include "program/ProgramSourceName.h"

namespace velmorant {

namespace {

constexpr double repeatWindow = 3.0;
// How long after a source change or a stream flip a change of the tally still counts as its
// result.
constexpr double sourceWindow = 0.5;
constexpr double settleSeconds = 1.0;
constexpr double safetyGap = 5.0;
constexpr double keyWindow = 0.5;

bool isLive(const StreamState& state) { return state.kind == StreamState::Kind::live; }
// A hold for missing frames is the delay filling up; safety levels are not spoken during it.
bool isBuilding(const ProgramDelayState& state) { return state == ProgramDelayState::hold(HoldReason::waitingForFrames); }

std::string lower(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Minutes above a minute, else seconds, each rounded half away from zero, in words.
std::string spokenRounded(double seconds) {
    // 89 s becomes one minute and 90 s two, while exactly 60 s is still handled as seconds.
    const double rounded = seconds > 60 ? std::round(seconds / 60) * 60 : std::round(seconds);
    return UIFormat::spokenDuration(rounded);
}

}  // namespace

DeckAnnouncer::DeckAnnouncer(Values values, MainScheduler& scheduler, Clock now)
    : values_(std::move(values)), scheduler_(scheduler), now_(std::move(now)) {
    if (!now_) now_ = [] { return std::chrono::steady_clock::now(); };
}

DeckAnnouncer::~DeckAnnouncer() = default;

void DeckAnnouncer::appear(const StreamState& stream) {
    const AnnouncerValues v = values_();
    streamWasLive_ = isLive(stream);
    spokenSafety_ = v.safety;
    seenSource_ = v.programSource;
}

bool DeckAnnouncer::since(const std::optional<TimePoint>& at, double seconds) const {
    return at && std::chrono::duration<double>(now_() - *at).count() < seconds;
}

void DeckAnnouncer::say(const std::string& text, bool high) {
    // Only the very last line is compared, and a dropped repeat does not restart the window: the
    // same line at 0, 2 and 3.5 s is spoken, dropped and spoken.
    if (text == lastLine_ && since(lastLineAt_, repeatWindow)) return;
    lastLine_ = text;
    lastLineAt_ = now_();
    DeckSpeech::shared().say(text, high);
}

bool DeckAnnouncer::streamDecidesProgram(const AnnouncerValues& v) const {
    // On air and no output both count, so the answer is the same whether or not the tally has
    // followed the stream yet. During a hold, a safety hold or an emergency the stream's lines
    // leave Program out.
    return !v.outputWindowShowing &&
           (v.tally == TallyKind::onAir || v.tally == TallyKind::noOutput || v.tally == TallyKind::waiting);
}

bool DeckAnnouncer::streamDroveTally(const AnnouncerValues& v) const {
    if (v.outputWindowShowing) return false;
    // A stream change not handled yet, or handled just now, explains the flip.
    if (v.streamLive != streamWasLive_) return true;
    return since(streamFlippedAt_, sourceWindow);
}

void DeckAnnouncer::tallyChanged(TallyKind from, TallyKind to) {
    // Any change of the tally drops the line still waiting to settle, before anything below can
    // return. This is what silences a safety hold that lasts under a second.
    tallyTask_.reset();
    const AnnouncerValues v = values_();
    const bool onAirFlip = (from == TallyKind::onAir && to == TallyKind::noOutput) ||
                           (from == TallyKind::noOutput && to == TallyKind::onAir);
    if (onAirFlip && streamDroveTally(v)) return;
    switch (to) {
    case TallyKind::noOutput:
        spokeSafetyHold_ = false;
        if (from == TallyKind::onAir) say("Program off air.", true);
        break;
    case TallyKind::hold:
        spokeSafetyHold_ = false;
        say("Program on hold.", false);
        break;
    case TallyKind::safetyHold:
        settleTally(TallyKind::safetyHold, [this] {
            // The flag is already set when `sourceChanged` has spoken this hold.
            if (spokeSafetyHold_) return;
            spokeSafetyHold_ = true;
            say("Program holding for safety.", true);
        });
        break;
    case TallyKind::waiting:
        spokeSafetyHold_ = false;
        break;
    case TallyKind::emergency:
        spokeSafetyHold_ = false;
        say(v.emergencyViewerNote ? "Emergency cut. " + *v.emergencyViewerNote : "Emergency cut. Program held.", true);
        break;
    case TallyKind::onAir:
        // These cases belong to other lines: a source not seen yet, or changed under half a second
        // ago, is spoken by `sourceChanged`, and the end of a build by `buildChanged`.
        if (v.settlingBuild || !seenSource_ || *seenSource_ != v.programSource || since(sourceChangedAt_, sourceWindow)) {
            spokeSafetyHold_ = false;
        } else if (from == TallyKind::hold || from == TallyKind::emergency) {
            spokeSafetyHold_ = false;
            say("Program resumed, on air.", false);
        } else if (from == TallyKind::safetyHold) {
            settleTally(TallyKind::onAir, [this] {
                // A hold that was never heard gets no resume line. After a hold of 0.4 s the flag
                // is still false, so both lines stay out.
                if (!spokeSafetyHold_) return;
                spokeSafetyHold_ = false;
                say("Program resumed, on air.", false);
            });
        } else {
            spokeSafetyHold_ = false;
            say("Program on air.", true);
        }
        break;
    }
}

void DeckAnnouncer::settleTally(TallyKind kind, std::function<void()> action) {
    // The tally is read again when the timer fires, so the action runs only if the model still
    // shows that kind.
    tallyTask_ = scheduler_.after(settleSeconds, [this, kind, action = std::move(action)] {
        if (values_().tally == kind) action();
    });
}

void DeckAnnouncer::streamChanged(const StreamState& from, const StreamState& to) {
    // `streamDroveTally` reads this mark, so a tally change that arrives just after the stream's
    // is not spoken twice.
    if (isLive(from) != isLive(to)) streamFlippedAt_ = now_();
    streamWasLive_ = isLive(to);
    const bool decides = streamDecidesProgram(values_());
    using Kind = StreamState::Kind;
    switch (to.kind) {
    case Kind::live:
        if (!isLive(from)) say(decides ? "Stream live. Program on air." : "Stream live.", decides);
        break;
    case Kind::reconnecting:
        // Later attempts belong to the same loss, which the first one announced.
        if (to.attempt > 1) break;
        say(isLive(from) && decides ? "Stream connection lost. Program off air. Reconnecting."
                                    : "Stream connection lost. Reconnecting.",
            true);
        break;
    case Kind::failed: {
        std::string line = "Stream failed.";
        if (isLive(from) && decides) line += " Program off air.";
        if (const std::string message = trimmedText(to.failure); !message.empty()) line += " " + message;
        say(line, true);
        break;
    }
    case Kind::waiting:
        if (!isLive(from)) break;
        say(decides ? "Stream receiver left. Program off air. Waiting for it to call again."
                    : "Stream receiver left. Waiting for it to call again.",
            true);
        break;
    case Kind::offline:
        // The loss was spoken when reconnecting began, so Program going off air is not repeated.
        if (from.kind == Kind::reconnecting)
            say("Stream ended.", false);
        else if (isLive(from))
            say(decides ? "Stream ended. Program off air." : "Stream ended.", false);
        break;
    case Kind::connecting: break;
    }
}

void DeckAnnouncer::sourceChanged(ProgramSource source) {
    sourceChangedAt_ = now_();
    // Both marks are set before any line is chosen, since `tallyChanged` uses them to leave the
    // event to this handler.
    seenSource_ = source;
    const AnnouncerValues v = values_();
    const std::string onAir = v.programIsOnAir ? ", on air" : "";
    if (source == ProgramSource::editedDelay && v.tally == TallyKind::safetyHold) {
        // Marking the hold as heard silences a settle timer still waiting to speak it, and lets
        // the later resume be spoken.
        spokeSafetyHold_ = true;
        say("Delay on Program, holding for safety" + onAir + ".", true);
    } else if ((source == ProgramSource::live || source == ProgramSource::replay) && v.programDelayEnabled) {
        say(programSourceName(source) + " on Program, bypassing the delay" + onAir + ".", v.programIsOnAir);
    } else {
        say(programSourceName(source) + " on Program" + onAir + ".", false);
    }
}

void DeckAnnouncer::safetyChanged(SafetyLevel to) {
    safetyTask_.reset();
    // Returning to the level last spoken needs no line, and the timer dropped above takes the
    // passing level with it.
    if (isBuilding(values_().delayState) || to == spokenSafety_) return;
    safetyTask_ = scheduler_.after(settleSeconds, [this] {
        const SafetyLevel level = values_().safety;
        // Critical never waits here. If safe gave way to warning, spoken at 0 s, and safe settles
        // again at 2 s, the line waits 3 s more.
        if (level != SafetyLevel::critical && level == leftSafety_ && since(safetySpokenAt_, safetyGap)) {
            // A flip back to the level just left waits until 5 s after the last safety line.
            const double waited = std::chrono::duration<double>(now_() - *safetySpokenAt_).count();
            // This callback is still running inside the work that `safetyTask_` owns. Assigning
            // the new timer over it would destroy that work midway, so it is kept here until the
            // next such wait replaces it.
            spentTask_ = std::move(safetyTask_);
            safetyTask_ = scheduler_.after(safetyGap - waited, [this, level] {
                const AnnouncerValues v = values_();
                // The level may have moved during the wait, or a new build begun; either makes the
                // line out of date.
                if (level == v.safety && level != spokenSafety_ && !isBuilding(v.delayState)) speakSafety(level);
            });
            return;
        }
        const AnnouncerValues v = values_();
        if (level != spokenSafety_ && !isBuilding(v.delayState)) speakSafety(level);
    });
}

void DeckAnnouncer::speakSafety(SafetyLevel level) {
    switch (level) {
    case SafetyLevel::warning: say("Delay low.", false); break;
    case SafetyLevel::critical: say("Do not go live. The delay is under the minimum.", true); break;
    case SafetyLevel::safe:
        // Safe is good news only after a warning was spoken; coming from off it stays silent.
        if (spokenSafety_ == SafetyLevel::warning || spokenSafety_ == SafetyLevel::critical) say("Delay safe.", false);
        break;
    case SafetyLevel::off: break;
    }
    // `buildChanged` may repeat the level already spoken; the level left and its time then stay as
    // they are.
    if (level != spokenSafety_) {
        leftSafety_ = spokenSafety_;
        safetySpokenAt_ = now_();
    }
    spokenSafety_ = level;
}

void DeckAnnouncer::alertsChanged(const std::vector<Uuid>& oldIDs, const std::vector<AnnouncedAlert>& alerts) {
    const std::unordered_set<Uuid> old(oldIDs.begin(), oldIDs.end());
    const DeckSpeech& speech = DeckSpeech::shared();
    // An info alert is spoken only as the answer to a key just pressed on the deck; warnings and
    // critical ones need no key.
    const bool afterKey = speech.lastDeckKeyAt && since(speech.lastDeckKeyAt, keyWindow);
    for (const AnnouncedAlert& alert : alerts) {
        if (old.contains(alert.id) || speech.wasSpoken(alert.id)) continue;
        const std::string title = lower(alert.title);
        // These have handlers of their own in the tally, the stream and the safety level. The raw
        // title is tested, so the wording the operator sees does not matter.
        if (title == "emergency cut" || title.starts_with("stream ") || title == "program delay low") continue;
        if (alert.severity == AnnouncedAlert::Severity::info && !afterKey) continue;
        const std::string& shown = alert.shownTitle.empty() ? alert.title : alert.shownTitle;
        const std::string detail = trimmedText(alert.detail);
        say(detail.empty() ? shown + "." : shown + ". " + detail,
            alert.severity == AnnouncedAlert::Severity::critical);
    }
}

void DeckAnnouncer::buildChanged(const std::optional<DelayBuild>& from, const std::optional<DelayBuild>& to) {
    if (to) {
        const double remaining = to->target - to->built;
        // The band is 1 for the last minute, 5 up to five minutes and 0 above that. Written as a
        // negation, the first test also puts a remainder that is not a number in band 1, where the
        // checks for at least 1 s keep it silent.
        const int band = !(remaining > 60) ? 1 : remaining <= 300 ? 5 : 0;
        if (!from) {
            buildMark_ = band;
            if (remaining >= 1) announceBuild(remaining);
            return;
        }
        // A new target moves the remaining time by a jump, so the mark is set afresh without a
        // line.
        if (from->target != to->target) {
            buildMark_ = band;
            return;
        }
        // Each mark is spoken once, on the way down. A build of 400 s starts at mark 0, speaks on
        // reaching 300 s (mark 5) and again at 60 s (mark 1); frames in between find the band no
        // lower and return.
        if (!buildMark_ || band == 0 || (*buildMark_ != 0 && band >= *buildMark_) || !(remaining >= 1)) return;
        buildMark_ = band;
        announceBuild(remaining);
        return;
    }
    if (!from) return;
    buildMark_.reset();
    const AnnouncerValues v = values_();
    // A build that ended any other way than on air gets no ready line.
    if (!(v.delayState == ProgramDelayState::onAir())) return;
    double delay = v.programDelaySeconds;
    if (v.delayFrames >= 1) {
        // 600 frames at 60000/1001 are about 10.01 s, spoken as 10. The floor of 1 keeps the
        // division below finite.
        const double perSecond =
            v.frameRate.duration > 0 ? std::max(1.0, double(v.frameRate.timescale) / double(v.frameRate.duration)) : 1.0;
        delay = double(v.delayFrames) / perSecond;
    }
    say("Delay ready. Program is running " + spokenRounded(delay) + " behind.", false);
    // Levels were kept silent while the delay was building, so a low one is spoken now even if it
    // equals the last spoken. Any other is only noted, as the ready line has said enough.
    if (v.safety == SafetyLevel::warning || v.safety == SafetyLevel::critical)
        speakSafety(v.safety);
    else
        spokenSafety_ = v.safety;
}

void DeckAnnouncer::announceBuild(double remaining) {
    say("Delay building. Program starts in " + spokenRounded(remaining) + ".", false);
}

}  // namespace velmorant
