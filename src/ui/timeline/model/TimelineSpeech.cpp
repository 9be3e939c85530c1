/*
 * Turns the timeline's state into words: the In/Out selection, the spoken summary, the names of
 * the canvas actions and the hover line. Readers first copy plain inputs from the model, and the
 * wording functions then work from those copies alone. `TimelineSelectionText::parts` decides
 * which points count and how long they last, and both the visible and the spoken wording build on
 * it. The summary's reader takes the finished spoken selection as one clause, which
 * `timelineSummary` places among the others.
 */
#include "ui/timeline/model/TimelineSpeech.h"

#include <algorithm>
#include <cstdio>

#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/DelayEditsModel.h"
#include "app/FootageQueries.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayRules.h"
#include "capture/TimeFormatter.h"
#include "delay/ProgramTimeline.h"
#include "format/NumberText.h"
#include "format/UIFormat.h"
#include "recording/SignalGapStore.h"
#include "timeline/TimelineCuts.h"
#include "timeline/TimelineDataSource.h"
#include "ui/timeline/model/TimelineScene.h"
#include "ui/timeline/model/TimelineViewport.h"

namespace velmorant {

namespace {

double frameSeconds(const FrameRate& rate) {
    // The rate passes through `usableRate` before the division. The selection's duration and the
    // summary's both use this function, so they convert frames in the same way.
    const FrameRate usable = ReplayRules::usableRate(rate);
    return double(usable.duration) / double(usable.timescale);
}

std::string join(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (const std::string& item : items) {
        // Testing the output rather than an index means empty items at the start leave no stray
        // separator.
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

}  // namespace

// ---- The selection.

TimelineSelectionText::Inputs TimelineSelectionText::Inputs::of(const DeckSectionState& deck,
                                                                const ReplayActionsModel& replay,
                                                                const DelayEditsModel& edits,
                                                                const FootageQueries& footage) {
    Inputs in;
    in.replayFocus = deck.sidebar() == SidebarItem::replay;
    in.inPoint = replay.inPoint();
    in.outPoint = replay.outPoint();
    in.editIn = edits.editIn();
    in.editOut = edits.editOut();
    in.frameRate = footage.footage().frameRate;
    return in;
}

std::optional<TimelineSelectionText::Parts> TimelineSelectionText::parts(const Inputs& in, bool hasFrames) {
    std::optional<int64_t> first, last;
    if (in.replayFocus) {
        // `hasFrames` matters only in replay focus. With frames but neither point set, the parts
        // still come back, without texts, and both points read as unset.
        if (!hasFrames) return std::nullopt;
        first = in.inPoint;
        last = in.outPoint;
    } else {
        if (!in.editIn && !in.editOut) return std::nullopt;
        first = in.editIn;
        // `editOut` is the first frame after the selection, while the replay's Out point is its
        // last frame. Subtracting 1 brings both to an inclusive last frame, so the duration below
        // can treat them alike.
        if (in.editOut) last = *in.editOut - 1;
    }
    Parts p;
    if (first) p.inText = TimeFormatter::timecode(*first, in.frameRate);
    if (last) p.outText = TimeFormatter::timecode(*last, in.frameRate);
    // Points in the wrong order, or an edit Out equal to its In, keep their timecodes but get no
    // duration.
    if (first && last && *last >= *first) {
        p.hasDuration = true;
        // The 1 counts the last frame itself. An edit from 600 to 660 has 659 as its last frame,
        // so it lasts 60 frames, or 1.001 s at 60000/1001.
        p.seconds = double(*last - *first + 1) * frameSeconds(in.frameRate);
    }
    return p;
}

std::optional<std::string> TimelineSelectionText::text(const Inputs& in, bool hasFrames) {
    const auto p = parts(in, hasFrames);
    if (!p) return std::nullopt;
    std::vector<std::string> items{"In " + p->inText.value_or("—"), "Out " + p->outText.value_or("—")};
    if (p->hasDuration) items.push_back("Duration " + UIFormat::duration(p->seconds));
    return join(items, " · ");
}

std::optional<std::string> TimelineSelectionText::accessibility(const Inputs& in, bool hasFrames) {
    const auto p = parts(in, hasFrames);
    if (!p) return std::nullopt;
    // Unset points are spelled out in words and the items joined with commas, since this text is
    // spoken and not drawn.
    std::vector<std::string> items{"In " + p->inText.value_or("not set"), "Out " + p->outText.value_or("not set")};
    if (p->hasDuration) items.push_back("duration " + UIFormat::spokenDuration(p->seconds));
    return "Selection " + join(items, ", ");
}

// ---- The summary.

TimelineSummaryInputs TimelineSummaryInputs::of(const TimelineViewport& viewport,
                                                const TimelineSelectionText::Inputs& selection,
                                                const FootageQueries& footage, const ReplayActionsModel& replay,
                                                const Clocks& clocks, const RecordingState& recording,
                                                const ProgramStatusQueries& status) {
    TimelineSummaryInputs in;
    const std::shared_ptr<TimelineDataSource> data = footage.footageTimelineData();
    const EngineStatus shown = footage.footage();
    const auto& archive = replay.archive();
    if (archive) in.archiveName = archive->name;
    in.mode = viewport.mode;
    in.window = viewport.window;
    in.frameRate = shown.frameRate;
    in.programFrame = clocks.programFrame();
    in.captureActive = recording.engine().captureState.isActive();
    in.liveFrame = footage.footageLiveFrame();
    // `build` is filled only while the delay is building, so `timelineSummary` takes its presence
    // to mean just that.
    if (const DelayFigures figures = status.delayFigures(); figures.isBuilding()) in.build = figures.delayBuild();
    in.removeBypass = status.removeBypassNote().has_value();
    in.playheadFrame = status.deckHeadFrame();
    // Passing true means that in replay focus the selection is spoken even when neither point is
    // set.
    in.selection = TimelineSelectionText::accessibility(selection, true);
    if (data) {
        // All removed ranges are copied, but the automatic ones only for the window.
        // `timelineSummary` skips ranges outside the window before it looks them up among the
        // automatic ones.
        in.removed = data->removed();
        if (data->timeline) in.automatic = TimelineCuts::automaticRanges(data->timeline->edits(), in.window);
        const SignalGapStore::Gaps gaps = data->gaps->gaps(in.window);
        // Runs without signal and runs of skipped frames are added into one count, matching the
        // single clause that names both.
        in.gapRuns = int64_t(gaps.noSignal.size() + gaps.skipped.size());
    }
    // The drawing shows no expiring footage with an archive open, and the summary says the same:
    // the live buffer's settings say nothing about an archive's frames.
    if (!archive) {
        std::optional<FrameRange> avail;
        if (const auto span = clocks.availableRange()) avail = FrameRange{span->first, span->last};
        in.expiring = expiringFrames(recording.engine().keepsWholeRecording, avail, in.liveFrame,
                                     recording.engine().bufferConfiguredSeconds, shown.frameRate)
                          .has_value();
    }
    // Counts all the replay's markers, not just those inside the window.
    in.markerCount = int64_t(replay.markers().size());
    return in;
}

std::string timelineSummary(const TimelineSummaryInputs& in) {
    const double frame = frameSeconds(in.frameRate);
    const auto timecode = [&](int64_t f) { return TimeFormatter::timecode(f, in.frameRate); };
    std::vector<std::string> clauses;
    clauses.push_back(in.archiveName ? "Archive " + *in.archiveName : "Live recording");

    const double shown =
        double(std::max<int64_t>(in.window.upperBound - in.window.lowerBound, 1)) * frame;
    const std::string span = UIFormat::spokenDuration(shown);
    switch (in.mode) {
        case TimelineFramingMode::upNext: clauses.push_back("Up Next framing, " + span + " shown"); break;
        case TimelineFramingMode::latest: clauses.push_back("Latest framing, " + span + " shown"); break;
        case TimelineFramingMode::custom: clauses.push_back(span + " shown"); break;
    }

    const bool live = !in.archiveName;
    // Without a live frame 0 stands in. A Program frame of 0 or more is then not behind live, so
    // the "not aired yet" clause stays out.
    const int64_t liveFrame = in.liveFrame.value_or(0);
    if (live && in.programFrame) clauses.push_back("On Air at " + timecode(*in.programFrame));
    if (live && in.captureActive) clauses.push_back("Live recording at " + timecode(liveFrame));
    // This test does not depend on `live`, so a building delay is announced with an archive open
    // too. It also takes the place of the "not aired yet" clause, so the two are never spoken
    // together.
    if (in.build) {
        clauses.push_back("delay building, Program starts in " +
                          UIFormat::spokenDuration(std::max(0.0, in.build->target - in.build->built)));
    } else if (live && in.programFrame && *in.programFrame < liveFrame && !in.removeBypass) {
        // At 60 frames per second, Program at 3600 and live at 7200 leave 3600 frames, spoken as a
        // duration of 60 seconds.
        clauses.push_back(UIFormat::spokenDuration(double(liveFrame - *in.programFrame) * frame) + " not aired yet");
    }
    if (in.playheadFrame) clauses.push_back("playhead at " + timecode(*in.playheadFrame));
    if (in.selection) clauses.push_back(*in.selection);

    for (const HalfOpenFrameRange& range : in.removed) {
        // Both ranges are half-open, so touching is not overlapping. For a window of 100 to 200, a
        // cut from 50 to 100 is skipped and one from 199 to 250 is spoken.
        if (!(range.upperBound > in.window.lowerBound && range.lowerBound < in.window.upperBound)) continue;
        const char* word = TimelineCuts::isAutomatic(range, in.automatic) ? "Pause shortened" : "Removed";
        // The length is that of the whole cut, including any part outside the window: 199 to 250
        // counts as 51 frames.
        const double seconds = double(range.upperBound - range.lowerBound) * frame;
        // Cuts under a minute keep one decimal, so 90 frames at 60 per second are spoken as 1.5
        // seconds.
        if (seconds < 60) {
            clauses.push_back(std::string(word) + ", " + UIFormat::fixed(seconds, 1) + " seconds");
        } else {
            clauses.push_back(std::string(word) + ", " + UIFormat::spokenDuration(seconds));
        }
    }
    if (in.expiring) clauses.push_back("the oldest footage is deleted within a minute");
    // No gaps means no clause, whereas the marker count below is spoken even when it is 0.
    if (in.gapRuns == 1) {
        clauses.push_back("1 gap in the recording (no signal or skipped frames)");
    } else if (in.gapRuns > 1) {
        clauses.push_back(std::to_string(in.gapRuns) + " gaps in the recording (no signal or skipped frames)");
    }
    clauses.push_back(in.markerCount == 1 ? "1 marker" : std::to_string(in.markerCount) + " markers");
    return join(clauses, ", ");
}

std::vector<TimelineActionItem> timelineActions(bool replayFocus, TimelineFramingMode mode, bool hasEditDuration) {
    std::vector<TimelineActionItem> items{
        {TimelineAction::setIn, "Set In"},
        {TimelineAction::setOut, "Set Out"},
        {TimelineAction::goTo, replayFocus ? "Cue Vazaro" : "Go to Program"},
        {TimelineAction::nextMarker, "Next Marker"},
        {TimelineAction::previousMarker, "Previous Marker"},
    };
    // The optional actions are appended, so the five above keep their places. Custom framing in
    // Edit focus with an edit duration gives eight items; Latest framing in replay focus gives
    // just the five.
    if (mode != TimelineFramingMode::latest) items.push_back({TimelineAction::latestFraming, "Latest Framing"});
    if (!replayFocus) {
        items.push_back({TimelineAction::bladeAtPlayhead, "Blade at Playhead"});
        if (hasEditDuration) items.push_back({TimelineAction::removeSelection, "Remove Selection"});
    }
    return items;
}

// ---- The hover readout.

std::string timelineHoverLine(int64_t frame, Date date, const FrameRate& fr, bool archiveOpen,
                              std::optional<int64_t> programFrame, bool removeBypass) {
    std::string line = TimeFormatter::clockWithTenths(date) + "  " + TimeFormatter::timecode(frame, fr);
    if (archiveOpen || !programFrame) return line;
    // The frame Program is on counts as aired: with Program at 5000, frame 5000 is aired and 5001
    // is not yet. This returns before the bypass is looked at, so a bypass hides only the "not
    // aired yet" ending.
    if (*programFrame >= frame) return line + " · aired";
    if (!removeBypass) line += " · not aired yet";
    return line;
}

std::optional<std::string> timelineHoverLine(const FootageQueries& footage, const ReplayActionsModel& replay,
                                             const Clocks& clocks, const ProgramStatusQueries& status,
                                             std::optional<int64_t> frame) {
    if (!frame) return std::nullopt;
    // The status is copied once, so the series start and the rate used below come from the same
    // reading.
    const EngineStatus shown = footage.footage();
    if (!shown.seriesStartDate) return std::nullopt;
    // The date is worked out from the series start, the frame number and the rate. It can come
    // back empty, and then there is no readout.
    const auto date = ReplayRules::frameDate(*shown.seriesStartDate, *frame, shown.frameRate);
    if (!date) return std::nullopt;
    return timelineHoverLine(*frame, *date, shown.frameRate, replay.archive().has_value(), clocks.programFrame(),
                             status.removeBypassNote().has_value());
}

}  // namespace velmorant
