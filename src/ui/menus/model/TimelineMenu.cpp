/*
 * Builds the Timeline menu and holds the window and framing rules that other timeline pickers can
 * share. The snapshot decides checks and enabling; the actions reach the timeline through
 * MenuCommands. Choosing a window has two paths: a relative zoom while Up Next is active, and an
 * absolute, clamped zoom otherwise. Up Next and Latest are two checkable items whose checks depend
 * on both the framing and whether the timeline follows live. The commands object must outlive the
 * menu, since the actions hold a pointer to it.
 */
#include "ui/menus/model/TimelineMenu.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "format/UIFormat.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant::TimelineMenu {

namespace {
/// The zoom levels of the timeline itself; the menu offers those of 10 s and more.
constexpr double timelineZoomLevels[] = {5, 10, 30, 60, 120, 300, 600};
// Bounds for the absolute zoom only; the relative zoom posted while Up Next is active is not
// clamped here.
constexpr double minimumZoom = 2, maximumZoom = 1800;

}  // namespace

const std::vector<double>& windowLevels() {
    // Built once on first use and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<double> levels = [] {
        std::vector<double> out;
        for (const double level : timelineZoomLevels)
            if (level >= 10) out.push_back(level);
        // Appended after the shorter levels, so the list stays ascending. That makes "the earlier"
        // on a tie in nearestLevel the shorter window.
        out.push_back(900);
        out.push_back(1800);
        return out;
    }();
    return levels;
}

std::optional<double> nearestLevel(const std::vector<double>& levels, double seconds) {
    // The logarithm below needs a positive, finite ratio, so zero, negative, infinite and NaN
    // zooms leave here with no level.
    if (!std::isfinite(seconds) || seconds <= 0) return std::nullopt;
    std::optional<double> best;
    // Starts at infinity so that the first level is taken; an empty list leaves the result at
    // none.
    double bestDistance = INFINITY;
    for (const double level : levels) {
        // The distance is a ratio, not a difference. For 45 s, 30 and 60 are both 15 s away, but
        // |ln(30/45)| is about 0.41 and |ln(60/45)| about 0.29, so 60 wins.
        const double distance = std::fabs(std::log(level / seconds));
        if (distance < bestDistance) {
            best = level;
            bestDistance = distance;
        }
    }
    return best;
}

bool upNextActive(const TimelineMenuInputs& in) {
    // Three conditions together: the stored preference alone is not enough, because Up Next may be
    // unavailable or the timeline scrolled away from live.
    return in.upNextAvailable && in.framing == TimelineFraming::upNext && in.followsLive;
}

std::optional<double> windowMenuSelection(const TimelineMenuInputs& in) {
    if (upNextActive(in)) return std::nullopt;
    return nearestLevel(windowLevels(), in.zoomSeconds);
}

TimelineWindowBasis windowBasis(const TimelineMenuInputs& in) {
    return {.upNextActive = upNextActive(in), .upNextFrames = in.upNextFrames, .secondsPerFrame = in.secondsPerFrame};
}

void setTimelineWindow(const TimelineWindowBasis& basis, double seconds, MenuCommands& commands) {
    // Written as a negation so that NaN is ignored along with zero and negatives, and the division
    // below has a divisor above zero.
    if (!(seconds > 0)) return;
    // With Up Next active but its frame count unknown, there is nothing to measure against, and
    // the absolute zoom below is used.
    if (basis.upNextActive && basis.upNextFrames) {
        // At least one frame, so that a zero or negative span cannot give a factor of zero or
        // less. At 1/30 s per frame, 1800 frames show 60 s; choosing 30 s posts a factor of 2,
        // which zooms in.
        const int64_t frames = *basis.upNextFrames < 2 ? 1 : *basis.upNextFrames;
        // The span shown now over the span wanted: the timeline zooms relative to Up Next.
        commands.postTimelineZoom(basis.secondsPerFrame * double(frames) / seconds);
        return;
    }
    // A window of 1 s would become 2 s here, and one of 3600 s would become 1800 s.
    commands.setTimelineZoomSeconds(std::clamp(seconds, minimumZoom, maximumZoom));
}

// The first reason that applies is the only one posted, so the order matters: delay, then archive,
// then mode. The last message is what remains when none of these holds.
void refuseUpNext(MenuCommands& c) {
    if (!c.programDelayOn())
        return c.actions().postRefusal("Up Next needs the program delay",
                             "Turn on Program Delay (the switch in the delay band).");
    if (c.archiveOpen())
        return c.actions().postRefusal("Up Next frames the live recording",
                             "Press " + shortcutText("Ctrl+L") + " to close the archive.");
    if (c.replayMode()) return c.actions().postRefusal("Up Next works in Edit mode", "Press E to edit the delayed program.");
    c.actions().postRefusal("Up Next waits for Program", "Start recording (" + shortcutText("Ctrl+Shift+R") + ") first.");
}

// Each item copies the callback and its level, so the items do not depend on the caller's function
// object afterwards. The prefix keeps ids apart between pickers: "timeline.window." gives
// timeline.window.60.
std::vector<MenuItem> windowItems(std::optional<double> selected, const std::function<void(double)>& choose,
                                  const std::string& idPrefix) {
    std::vector<MenuItem> items;
    for (const double level : windowLevels()) {
        MenuItem choice = MenuItem::action(idPrefix + std::to_string(std::lround(level)), UIFormat::seconds(level), "",
                                           "", [choose, level] { choose(level); });
        choice.checkable = true;
        // An empty selection equals no level, so no window is checked while Up Next is active.
        choice.checked = selected == level;
        items.push_back(std::move(choice));
    }
    return items;
}

MenuSpec derive(const TimelineMenuInputs& in, MenuCommands& commands) {
    MenuCommands* const c = &commands;
    const bool editAllowed = !in.replayMode && in.delayOn;
    MenuSpec menu{"Timeline", {}};
    auto& items = menu.items;

    const struct {
        EditTool tool;
        const char* id;
        const char* title;
        std::string help;
    } tools[] = {{EditTool::pointer, "timeline.tool.pointer", "Pointer Tool", "Pointer (A)"},
                 {EditTool::range, "timeline.tool.range", "Range Tool", "Range (" + shortcutText("Shift+A") + ")"},
                 {EditTool::blade, "timeline.tool.blade", "Blade Tool", "Blade (B)"}};
    for (const auto& t : tools) {
        MenuItem toolItem = MenuItem::action(t.id, t.title, "", t.help, nullptr);
        toolItem.checkable = true;
        toolItem.checked = in.tool == t.tool;
        toolItem.enabled = editAllowed;
        // Unchecking the current tool keeps it: one tool is always chosen.
        toolItem.toggle = [c, tool = t.tool, current = in.tool](bool on) {
            if (on && tool != current) c->actions().setEditTool(tool);
        };
        items.push_back(std::move(toolItem));
    }
    items.push_back(MenuItem::separator());
    // Stays enabled when editing is not allowed, so that choosing it can explain why. With the
    // delay on, the message points to Edit mode; with it off, to the delay switch.
    items.push_back(MenuItem::action(
        "timeline.bladeAtPlayhead", "Blade at Playhead", "Ctrl+B",
        "Blade at Playhead (" + shortcutText("Ctrl+B") + "). Adds a cut point; removes nothing.", [c, editAllowed] {
            if (!editAllowed) {
                if (c->programDelayOn())
                    return c->actions().postRefusal("Blade works in Edit mode", "Press E to edit the delayed program.");
                return c->actions().postRefusal("Edit mode needs the program delay",
                                      "Turn on Program Delay (the switch in the delay band) to remove "
                                      "mistakes before they air.");
            }
            if (const MenuRefusal refusal = c->bladeRefusal()) return c->actions().postRefusal(refusal->first, refusal->second);
            // Without an edit cursor there is no place to cut, and the item does nothing.
            if (const auto cursor = c->editCursor()) c->actions().blade(*cursor);
        }));
    items.push_back(MenuItem::separator());
    // Zoom Out posts the inverse, 1 / 1.5, so one step in and one step out multiply to 1.
    items.push_back(MenuItem::action("timeline.zoomIn", "Zoom In",
                                     "Ctrl+=", "Zoom In (" + shortcutText("Ctrl+=") + " or pinch)",
                                     [c] { c->postTimelineZoom(1.5); }));
    // The help writes the key with the minus sign.
    std::string zoomOutKeys = shortcutText("Ctrl+-");
    // Only a trailing hyphen is replaced, so one that joins the keys earlier in the text is left
    // alone. The empty check must come first, since back() on an empty string is undefined.
    if (!zoomOutKeys.empty() && zoomOutKeys.back() == '-') zoomOutKeys.replace(zoomOutKeys.size() - 1, 1, "\u2212");
    items.push_back(MenuItem::action("timeline.zoomOut", "Zoom Out", "Ctrl+-",
                                     "Zoom Out (" + zoomOutKeys + " or pinch)", [c] { c->postTimelineZoom(1 / 1.5); }));
    items.push_back(MenuItem::action("timeline.fitBuffer", "Fit Buffer", "",
                                     "Fit Buffer: show all the footage held, oldest to Latest.",
                                     [c] { c->postFitBuffer(); }));
    // The check mark comes from the snapshot, but a choice is measured against
    // timelineWindowBasis() as it is at that moment. An older basis would give a wrong factor once
    // Up Next spans more frames.
    items.push_back(
        MenuItem::submenu("timeline.window", "Timeline Window",
                          windowItems(
                              windowMenuSelection(in),
                              [c](double seconds) { setTimelineWindow(c->timelineWindowBasis(), seconds, *c); },
                              "timeline.window.")));
    items.push_back(MenuItem::separator());
    const bool available = in.upNextAvailable;
    MenuItem upNext = MenuItem::action(
        "timeline.upNext", "Up Next", "Ctrl+Shift+N",
        "Up Next (" + shortcutText("Ctrl+Shift+N") + ") keeps Program at the left and shows everything not aired yet.",
        nullptr);
    upNext.checkable = true;
    upNext.checked = upNextActive(in);
    // Turning the item off changes nothing; the framing is left by choosing Latest. When
    // unavailable at the build, it posts the reason and leaves both framing and following
    // untouched.
    upNext.toggle = [c, available](bool on) {
        if (!on) return;
        if (!available) return refuseUpNext(*c);
        c->setTimelineFraming(TimelineFraming::upNext);
        c->setTimelineFollowsLive(true);
    };
    MenuItem latest = MenuItem::action(
        "timeline.latest", "Latest", "Ctrl+Shift+L",
        "Latest (" + shortcutText("Ctrl+Shift+L") + ") keeps the newest recording at the right.", nullptr);
    latest.checkable = true;
    // When Up Next is unavailable, a following timeline counts as Latest even if the stored
    // framing is upNext, so one of the two items is still checked.
    latest.checked = in.followsLive && (in.framing == TimelineFraming::live || !available);
    latest.toggle = [c, available](bool on) {
        if (!on) return;
        // The framing is written only while Up Next is available. Otherwise Latest just resumes
        // following, and a stored preference for Up Next survives until it can be used again.
        if (available) c->setTimelineFraming(TimelineFraming::live);
        c->setTimelineFollowsLive(true);
    };
    items.push_back(std::move(upNext));
    items.push_back(std::move(latest));
    return menu;
}

}  // namespace velmorant::TimelineMenu
