/*
 * Turns changes of the removed-frame total and of the edit count into receipts.
 * `removedFramesChanged` reports edits that moved the total, `editCountChanged` a removal that
 * left it where it was. Both word removals with `receiptText` and end in `showReceipt`, which
 * speaks the receipt and passes it to `setReceipt`, where the dismissal wait starts.
 * `receiptEditCount_` keeps the two handlers from reporting one edit twice, and `receiptSeriesID_`
 * ties the remembered figures to one live series.
 */
#include "ui/timeline/model/EditReceipts.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

#include <QTimer>

#include "app/Clocks.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "control/DeckSpeech.h"
#include "delay/DelayFigures.h"
#include "delay/ProgramTimeline.h"
#include "format/UIFormat.h"
#include "ui/timeline/model/TimelineInterfaceSettings.h"

namespace velmorant {

namespace {

std::string joinedAside(const std::string& aside, const char* separator) {
    std::string out;
    size_t from = 0;
    // The step is the separator's length in bytes, because the middle dot takes more than one byte
    // in UTF-8.
    for (size_t at; (at = aside.find(" · ", from)) != std::string::npos; from = at + std::string(" · ").size())
        out += aside.substr(from, at - from) + separator;
    return out + aside.substr(from);
}

double secondsPerFrame(const FrameRate& rate) {
    return rate.timescale != 0 ? double(rate.duration) / rate.timescale : 0;
}

std::string sourceName(ProgramSource source) {
    switch (source) {
        case ProgramSource::live: return "Input";
        case ProgramSource::replay: return "Vazaro";
        case ProgramSource::media: return "Media";
        case ProgramSource::editedDelay: return "Delay";
    }
    return "Delay";
}

}  // namespace

// ---- EditReceipt

std::string EditReceipt::spokenLine() const {
    std::string line = headline;
    if (aside) line += ", " + joinedAside(*aside, ", ");
    line += ".";
    if (bypassDetail) line += " " + *bypassDetail;
    return line + " Delay now " + delayNow + ".";
}

std::string EditReceipt::tooltip() const { return bypassDetail ? *bypassDetail : spokenLine(); }

// ---- The rules

std::optional<double> EditReceipts::killSeconds(const std::string& reason) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t at; (at = reason.find(' ', from)) != std::string::npos; from = at + 1)
        pieces.push_back(reason.substr(from, at - from));
    pieces.push_back(reason.substr(from));
    // Each blank splits, so a doubled blank gives a fourth piece and is refused. The empty check
    // is needed because `all_of` below accepts an empty number. "Kill 10 s" gives 10, while "Kill
    // 2.5 s" gives none for its point.
    if (pieces.size() != 3 || pieces[0] != "Kill" || pieces[2] != "s" || pieces[1].empty()) return std::nullopt;
    if (!std::all_of(pieces[1].begin(), pieces[1].end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::strtod(pieces[1].c_str(), nullptr);
}

std::pair<std::string, std::optional<std::string>> EditReceipts::receiptText(std::optional<double> requestedSeconds,
                                                                             std::optional<int64_t> requestedFrames,
                                                                             int64_t editFrames, int64_t addedFrames,
                                                                             const FrameRate& rate) {
    const double spf = secondsPerFrame(rate);
    auto duration = [spf](int64_t frames) { return UIFormat::duration(double(frames) * spf); };
    // Splits the request into aired, already removed and newly removed frames. A KILL asking for
    // 600 frames whose edit covers 360 and adds 300 gives 240 aired and 60 already removed.
    // Without a request, asked equals the edit and nothing counts as aired.
    const int64_t asked = requestedFrames.value_or(editFrames);
    const int64_t aired = asked - editFrames;
    const int64_t airedShown = std::max<int64_t>(aired, 0);
    const int64_t already = editFrames - addedFrames;

    // A single frame counts as nothing, here and in the tests for two or more below. With 600
    // asked and an edit of 0 frames the answer is "Nothing to kill"; with an edit of 360 that adds
    // 0 it is "Already removed", and the other 240 had aired.
    if (addedFrames <= 1) {
        const int64_t alreadyCounted = std::max<int64_t>(already, 0);
        if (requestedSeconds && alreadyCounted < 2 && aired >= 2)
            return {"Nothing to kill", "all " + UIFormat::delay(*requestedSeconds) + " had aired"};
        if (aired < 2) return {"Already removed", std::nullopt};
        return {"Already removed", duration(airedShown) + " had aired"};
    }
    std::vector<std::string> parts;
    if (already >= 2) {
        parts.push_back(duration(already) + " was already removed");
        if (aired >= 2) parts.push_back(duration(airedShown) + " had aired");
    } else if (aired >= 2) {
        parts.push_back("the rest had aired");
    }
    std::optional<std::string> aside;
    for (const std::string& part : parts) aside = aside ? *aside + " · " + part : part;
    std::string headline;
    if (!requestedSeconds) headline = "Removed " + duration(addedFrames);
    else if (aside) headline = "Killed " + duration(addedFrames) + " of " + UIFormat::delay(*requestedSeconds);
    else headline = "Killed " + duration(addedFrames);
    return {headline, aside};
}

Theme::Role EditReceipts::delayRole(double d, double m, bool hasBypass) {
    // The on-air test comes first, so a bypass never softens it. With a minimum of 4 s, 4 s is on
    // air, 5 s is caution, and 6 s is program, or caution with a bypass.
    if (d <= m) return Theme::Role::onAir;
    if (d < 1.5 * m) return Theme::Role::caution;
    return hasBypass ? Theme::Role::caution : Theme::Role::program;
}

std::string EditReceipts::archiveSuffixed(const std::string& headline, bool isRestore) {
    if (isRestore) return headline + " to the live program";
    if (headline.rfind("Nothing", 0) == 0) return headline + " in the live program";
    return headline + " from the live program";
}

// ---- EditReceipts

EditReceipts::EditReceipts(const ProgramState& program, const RecordingState& recording, const Clocks& clocks,
                           const ProgramStatusQueries& status, TimelineInterfaceSettings& settings,
                           std::function<bool()> isArchive, DeckSpeech& speech)
    : program_(program), recording_(recording), clocks_(clocks), status_(status), settings_(settings),
      isArchive_(std::move(isArchive)), speech_(speech), timer_(std::make_unique<QTimer>()) {
    seenRemovedFrames_ = program_.programDelay().removedFrames;
    timer_->setSingleShot(true);
    // The timer is also the connection's context, so the callback holding `this` is dropped
    // together with the timer this object owns.
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] {
        if (timedID_) dismissIfCurrent(*timedID_);
    });
}

// Defined here because the header only declares `QTimer`, and `unique_ptr` needs the whole type to
// delete it.
EditReceipts::~EditReceipts() = default;

// Takes effect from the next receipt; a wait already running keeps its length.
void EditReceipts::setDismissDurations(int restoreMs, int otherMs) {
    restoreMs_ = restoreMs;
    otherMs_ = otherMs;
}

// Asked anew on each use and may be null, so callers check it.
const ProgramTimeline* EditReceipts::timeline() const { return status_.programTimeline(); }

void EditReceipts::removedFramesChanged(int64_t oldTotal, int64_t newTotal) {
    const ProgramTimeline* t = timeline();
    // A published total the timeline has already passed: another change follows.
    if (t && t->removedFrames() != newTotal) return;
    // Counts from the last accepted total, not `oldTotal`, so that skipped steps are not lost.
    // After an accepted 100, a step to 160 is skipped if the timeline already holds 220; the next
    // step, 160 to 220, then counts as 120 frames.
    const int64_t base = acceptedRemovedFrames_.value_or(oldTotal);
    acceptedRemovedFrames_ = newTotal;
    const std::optional<Uuid> series = recording_.engine().seriesID;
    // The first change heard in another series only sets the baselines and makes no receipt.
    if (receiptSeriesID_ != series) {
        receiptSeriesID_ = series;
        // The edit behind this change is taken into account too, or the edit-count handler
        // would report it as a removal that added nothing.
        receiptEditCount_ = t ? int64_t(t->edits().size()) : program_.programDelay().editCount;
        return;
    }
    // `receiptEditCount_` is left alone here, so `editCountChanged` can still report a removal
    // that added nothing.
    if (base == newTotal) return;
    if (base < newTotal && !isArchive_()) settings_.setRemoveLearned(true);
    const ProgramDelayStatus& delay = program_.programDelay();
    // Without this, a total dropping to zero with nothing left to undo or redo would be announced
    // as a restore of everything removed before.
    if (newTotal == 0 && !delay.canUndo && !delay.canRedo) return;

    const FrameRate rate = recording_.engine().frameRate;
    const double spf = secondsPerFrame(rate);
    const int64_t diff = newTotal - base;
    const double k = double(diff < 0 ? -diff : diff) * spf;
    std::string headline;
    std::optional<std::string> aside;
    std::optional<ReceiptBypass> bypass;
    if (diff < 0) {
        headline = "Restored " + UIFormat::duration(k);
    } else {
        // Without a timeline or edits, the edit is taken to be exactly the frames added and has no
        // reason, so it reads as a plain removal.
        int64_t editFrames = diff;
        std::string reason;
        if (t) {
            const auto edits = t->edits();
            if (!edits.empty()) {
                editFrames = std::max<int64_t>(edits.back().sourceEnd - edits.back().sourceStart, 0);
                reason = edits.back().reason;
            }
        }
        const std::optional<double> seconds = killSeconds(reason);
        const std::optional<int64_t> frames = seconds ? std::optional<int64_t>(rate.frames(*seconds)) : std::nullopt;
        std::tie(headline, aside) = receiptText(seconds, frames, editFrames, diff, rate);
        bypass = receiptBypass(seconds.has_value());
    }
    // Marks the edit as reported, so that `editCountChanged` passes over it if it hears of it
    // afterwards.
    receiptEditCount_ = t ? int64_t(t->edits().size()) : delay.editCount;
    const std::optional<double> afterCuts = status_.delayFigures().delayAfterCutsSeconds();
    // Stands in when the figures give no delay after cuts: the clocks' delay with this change
    // applied. 30 s less a removal of 6 s gives 24 s, a restore of 6 s gives 36 s, and the result
    // is kept from going below zero.
    const double fromClocks = spf * double(clocks_.delayFrames()) + (diff < 0 ? k : -k);
    showReceipt(diff < 0, headline, aside, bypass, afterCuts.value_or(std::max(fromClocks, 0.0)));
    receiptSeriesID_ = series;
}

void EditReceipts::editCountChanged(int64_t oldCount, int64_t newCount) {
    if (newCount <= oldCount) return;
    if (receiptSeriesID_ != recording_.engine().seriesID) return;
    if (receiptEditCount_ && *receiptEditCount_ == newCount) return;
    const ProgramTimeline* t = timeline();
    if (!t) return;
    const auto edits = t->edits();
    // The list must be as long as the count heard, or its last entry might not be the edit that
    // was counted.
    if (int64_t(edits.size()) != newCount || edits.back().action.kind() != EditAction::Kind::remove) return;
    // Whether the total stayed as it was before this edit. Before any accepted change the total
    // seen when the series began stands in, not the one published with this very edit: that one
    // already holds the edit, which would make its removal look like one that added nothing
    // when this handler hears of it first.
    const int64_t before = acceptedRemovedFrames_ ? *acceptedRemovedFrames_
                                                  : seenRemovedFrames_.value_or(program_.programDelay().removedFrames);
    // A total that moved belongs to `removedFramesChanged`.
    if (t->removedFrames() != before) return;
    // Stored before the redo test, so an edit that gets no receipt because redo is available still
    // counts as handled.
    receiptEditCount_ = newCount;
    if (program_.programDelay().canRedo) return;

    const EditDecision& last = edits.back();
    const FrameRate rate = recording_.engine().frameRate;
    const std::optional<double> seconds = killSeconds(last.reason);
    const std::optional<int64_t> frames = seconds ? std::optional<int64_t>(rate.frames(*seconds)) : std::nullopt;
    // Zero added frames leave only the "Nothing to kill" and "Already removed" wordings.
    auto [headline, aside] =
        receiptText(seconds, frames, std::max<int64_t>(last.sourceEnd - last.sourceStart, 0), 0, rate);
    const std::optional<double> afterCuts = status_.delayFigures().delayAfterCutsSeconds();
    showReceipt(false, headline, aside, receiptBypass(seconds.has_value()),
                afterCuts.value_or(secondsPerFrame(rate) * double(clocks_.delayFrames())));
}

void EditReceipts::seriesChanged(const std::optional<Uuid>& seriesID) {
    receiptSeriesID_ = seriesID;
    acceptedRemovedFrames_.reset();
    seenRemovedFrames_ = program_.programDelay().removedFrames;
    setReceipt(std::nullopt);
}

void EditReceipts::appeared() {
    receiptSeriesID_ = recording_.engine().seriesID;
    if (!acceptedRemovedFrames_) seenRemovedFrames_ = program_.programDelay().removedFrames;
}

void EditReceipts::dismissIfCurrent(const Uuid& id) {
    // The id keeps a dismissal meant for an earlier receipt from clearing its successor.
    if (receipt_ && receipt_->id == id) setReceipt(std::nullopt);
}

std::optional<ReceiptBypass> EditReceipts::receiptBypass(bool isKill) const {
    // The status's note alone decides whether there is a bypass; Program's source only supplies
    // the name in the short text.
    const std::optional<std::string> note = isKill ? status_.killBypassNote() : status_.removeBypassNote();
    if (!note) return std::nullopt;
    const std::string name = sourceName(program_.program().source);
    return ReceiptBypass{(isKill ? "viewers are seeing " : "this already aired on ") + name, *note};
}

void EditReceipts::showReceipt(bool isRestore, std::string headline, std::optional<std::string> aside,
                               std::optional<ReceiptBypass> bypass, double delayNowSeconds) {
    if (isArchive_()) headline = archiveSuffixed(headline, isRestore);
    EditReceipt receipt;
    // A fresh id makes two receipts with the same words unequal, so `setReceipt` does not drop the
    // second and its wait starts over.
    receipt.id = Uuid::random();
    receipt.isRestore = isRestore;
    receipt.headline = std::move(headline);
    receipt.aside = std::move(aside);
    if (bypass) {
        receipt.bypassNote = bypass->shortText;
        receipt.bypassDetail = bypass->full;
    }
    receipt.delayNow = UIFormat::duration(delayNowSeconds);
    receipt.delayRole = delayRole(delayNowSeconds, status_.delayFigures().minimumSafetySeconds, bypass.has_value());
    // Spoken before the receipt is moved away on the next line.
    speech_.say(receipt.spokenLine(), false);
    setReceipt(std::move(receipt));
}

void EditReceipts::setReceipt(std::optional<EditReceipt> receipt) {
    // Clearing when nothing is shown ends here, without calling the listener.
    if (receipt == receipt_) return;
    receipt_ = std::move(receipt);
    // One wait, for the receipt on screen: a new receipt restarts it, a cleared one stops it.
    if (receipt_) {
        timedID_ = receipt_->id;
        timer_->start(receipt_->isRestore ? restoreMs_ : otherMs_);
    } else {
        timedID_.reset();
        timer_->stop();
    }
    // Called last, so the listener finds the receipt and its timer already in step.
    if (onChange_) onChange_();
}

}  // namespace velmorant
