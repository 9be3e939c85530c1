/*
 * Turns frame numbers, rates, seconds and export counts into button titles, help, spoken texts and
 * badge states. Frame counts become seconds first, in editSeconds or clipSeconds; the label, help
 * and accessibility functions then take that optional length and treat an empty one as no valid
 * selection. Remove and Save Clip share amountLabel and spokenLength, so both keep the same form.
 * No function keeps state, so they may be called in any order.
 */
#include "ui/editpoints/model/EditPointsRules.h"

#include <cmath>
#include <cstdio>

#include "app/ReplayRules.h"
#include "format/NumberText.h"
#include "format/UIFormat.h"
#include "ui/menus/model/DeckMenu.h"

namespace velmorant::EditPointsRules {

namespace {

constexpr const char* historyHint = "Alt-click or right-click for Edit History, Undo and Redo.";

/// "%.1f" of a finite value; the views only pass finite lengths.
std::string tenths(double value) { return UIFormat::fixed(value, 1); }

/// The length of a selection: finite and not negative, else no length.
std::optional<double> length(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return std::nullopt;
    return seconds;
}

// The second list holds the current title, the bare title and a title with a zero duration, so the
// button can keep one width while a selection comes and goes. From removeDropsAmount on, the title
// no longer varies and the list is empty.
StableLabel amountLabel(const std::string& title, const char* symbol, std::optional<double> seconds, StripStep step) {
    if (step >= StripStep::removeDropsAmount) return {{title, symbol}, {}};
    const std::string current = seconds ? title + " " + UIFormat::duration(*seconds) : title;
    return {{current, symbol}, {{current, symbol}, {title, symbol}, {title + " 00:00.0", symbol}}};
}

std::string spokenLength(const std::string& lead, double seconds, const char* tail) {
    // 12.5 reads "12.5 seconds"; from 60 on the spoken form of UIFormat takes over.
    if (seconds < 60) return lead + tenths(seconds) + " seconds" + tail;
    return lead + UIFormat::spokenDuration(seconds) + tail;
}

}  // namespace

std::string pointHelp(const std::string& title, const std::string& key) { return "Set " + title + " (" + key + ")"; }

std::string pointValue(bool isSet) { return isSet ? "Set" : "Not set"; }

std::string pointHint(const std::string& title) { return "Sets the " + title + " point at the playhead."; }

std::optional<double> editSeconds(std::optional<int64_t> durationFrames, const FrameRate& engineRate) {
    if (!durationFrames) return std::nullopt;
    const FrameRate rate = ReplayRules::usableRate(engineRate);
    // 300 frames of 1001/30000 s give 10.01 s. The factors are converted to double before the
    // multiplication, so a large frame count cannot overflow an integer. A negative count ends as
    // no length.
    return length(double(*durationFrames) * double(rate.duration) / double(rate.timescale));
}

std::string previewHelp(std::optional<double> seconds) {
    // Only the presence of a length counts: 0 s is still a value and gets the first text.
    return seconds ? "Preview Cut. Plays the result before you remove anything."
                   : "Preview Cut. Set In (I) and Out (O) first.";
}

std::string previewSymbol(bool previewing) { return previewing ? "eye.fill" : "eye"; }

// Steps compare by their order in StripStep, so the short form holds from this step on.
// clearIconOnly tests the same step, which makes both buttons shrink together.
bool previewIconOnly(StripStep step) { return step >= StripStep::previewCutIcon; }

StableLabel removeLabel(std::optional<double> seconds, StripStep step) {
    return amountLabel("Remove", "scissors", seconds, step);
}

std::string removeHelp(std::optional<double> seconds, const std::optional<std::string>& bypassNote) {
    // Without a selection the bypass note is left out, as there is nothing to remove yet.
    if (!seconds) return std::string("Set In (I) and Out (O) first. ") + historyHint;
    return "Remove " + UIFormat::duration(*seconds) + " from Program (X or Backspace). " +
           bypassNote.value_or("The full recording keeps it.") + " " + historyHint;
}

std::string removeAccessibilityLabel(std::optional<double> seconds) {
    if (!seconds) return "Remove";
    return spokenLength("Remove ", *seconds, "");
}

std::optional<AirDeadline> airDeadline(std::optional<double> seconds) {
    // The model gives none once Program has reached In; a negative or non-finite figure says
    // nothing that a badge could show either.
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) return std::nullopt;
    const double s = *seconds;
    AirDeadline badge;
    if (s < 10) {
        badge.text = tenths(s) + " s";
    } else {
        // Cut down, not rounded: 12.7 reads "12 s", so a whole-second badge does not promise more
        // time than is left.
        badge.text = UIFormat::fixed(std::floor(s), 0) + " s";
    }
    badge.fill = s < 2 ? AirDeadline::Fill::onAir : s < 5 ? AirDeadline::Fill::caution : AirDeadline::Fill::faint;
    // Must agree with the fill above: 1.9 is onAir and 4.2 caution, both with white text, while
    // 5.0 is faint without it. The limit of 5 stands in both lines.
    badge.whiteText = s < 5;
    badge.help = "Airs in " + UIFormat::duration(s) + ": remove it before then, or Hold (H).";
    badge.accessibilityLabel = "The marked section airs in " + UIFormat::spokenDuration(s);
    return badge;
}

bool inBehindProgram(std::optional<int64_t> editIn, std::optional<int64_t> programFrame) {
    // Equal counts as behind: with In and Program both at frame 100, the result is true. If either
    // is missing it is false.
    return editIn && programFrame && *programFrame >= *editIn;
}

std::optional<double> clipSeconds(std::optional<int64_t> in, std::optional<int64_t> out, const FrameRate& footageRate) {
    // Out equal to In is a valid clip of one frame. Frames 100 to 129 at 1/30 s count as 30, so 1
    // s.
    if (!in || !out || *out < *in) return std::nullopt;
    const FrameRate rate = ReplayRules::usableRate(footageRate);
    // In double: the difference of two far-apart frame numbers must not overflow.
    return length((double(*out) - double(*in) + 1) * double(rate.duration) / double(rate.timescale));
}

StableLabel saveLabel(std::optional<double> clipSeconds, StripStep step) {
    return amountLabel("Save Clip", "square.and.arrow.down", clipSeconds, step);
}

std::string saveHelp(std::optional<double> clipSeconds, int64_t exports) {
    std::string help = clipSeconds ? "Save " + UIFormat::duration(*clipSeconds) + " as a Clip (S)"
                                   : "Save Clip (S). Without In and Out, saves the pre-roll and post-roll around the playhead.";
    if (exports >= 1) help += " · " + std::to_string(exports) + " exporting";
    return help;
}

std::string saveAccessibilityLabel(std::optional<double> clipSeconds) {
    if (!clipSeconds) return "Save Clip";
    return spokenLength("Save ", *clipSeconds, " as a clip");
}

std::string saveAccessibilityValue(int64_t exports) {
    if (exports < 1) return "";
    return std::to_string(exports) + " clip export" + (exports == 1 ? "" : "s") + " in progress";
}

std::optional<std::string> exportsBadge(int64_t exports) {
    if (exports < 1) return std::nullopt;
    return std::to_string(exports);
}

bool clearIconOnly(StripStep step) { return step >= StripStep::previewCutIcon; }

std::string markHelp(bool switcherCanSwitch) {
    return switcherCanSwitch ? "Add Marker (M). Alt+1–Alt+6 add a category (1–8 pick switcher inputs)."
                             : "Add Marker (M). 1–6 add a category.";
}

std::string markValue(MarkerCategory next) { return "Next marker " + categoryTitle(next); }

std::string categoryTitle(MarkerCategory category) { return DeckMenu::categoryName(category); }

std::string categoryDotHex(MarkerCategory category) { return ReplayRules::markerStyle(category).colorHex; }

}  // namespace velmorant::EditPointsRules
