/*
 * Decides what the Go Live sheet says and does, working from the Inputs snapshot the sheet passes
 * in and keeping no state between calls. effectiveChoice() is the shared decision: the viewers'
 * text, the warnings and the minimum-delay check all go through it, so they describe the same
 * outcome. isBlocked() applies its own conditions rather than reading the warning list, so the two
 * must be changed together. goLiveSteps() finally turns the shown choice into actions, whose order
 * the caller must keep.
 */
#include "ui/golive/model/GoLiveConfirmation.h"

#include <cctype>
#include <cmath>

#include "format/NumberText.h"
#include "format/UIFormat.h"

namespace velmorant {

namespace {
std::string delayText(double seconds) { return UIFormat::delay(seconds); }
}  // namespace

// A stream that is already under way shows the confirmation even without a configuration; an
// offline or failed one leads to the setup.
bool GoLiveConfirmation::showsConfirmation(const Inputs& in) {
    if (in.streamConfigured) return true;
    return in.streamState != StreamState::Kind::offline && in.streamState != StreamState::Kind::failed;
}

// Drops a choice that can't be carried out, then falls back to the default. With startNow picked
// but a reason against it, the result is firstFrame even if holding media exists; with nothing
// picked, holding media wins when there is some. Without a build the result is just a placeholder,
// as goLiveSteps() then ignores it.
BuildingChoice GoLiveConfirmation::effectiveChoice(const Inputs& in) {
    if (!in.build) return BuildingChoice::firstFrame;
    if (in.buildingChoice == BuildingChoice::startNow && in.startNowUnavailableReason) return BuildingChoice::firstFrame;
    if (in.buildingChoice == BuildingChoice::holdingMedia && !in.hasHoldingMedia) return BuildingChoice::firstFrame;
    if (in.buildingChoice) return *in.buildingChoice;
    return in.hasHoldingMedia ? BuildingChoice::holdingMedia : BuildingChoice::firstFrame;
}

// Names the first item only when it comes from a holding playlist and its file is present. Any
// other playlist, or a missing first item, is named by its playlist, and no playlist at all gives
// the general words.
std::string GoLiveConfirmation::holdingTitle(const std::optional<MediaPlaylist>& playlist,
                                             const std::optional<MediaAsset>& first) {
    if (playlist && playlist->kind == PlaylistKind::holding && first && !first->missing)
        return std::string("The holding ") + (first->kind == MediaKind::image ? "image" : "video") + " \u201c" +
               first->name + "\u201d";
    if (!playlist) return "Holding media";
    return "The " + playlist->name + " playlist";
}

GoLiveConfirmation::ViewersSee GoLiveConfirmation::viewersSee(const Inputs& in) {
    // The order of these checks matters: with capture stopped viewers get black whatever the delay
    // settings say, and with the delay off the build figures don't apply.
    if (!in.captureActive) return {"Program \u00b7 black until you start recording (Ctrl+Shift+R)", true};
    if (!in.delayEnabled)
        return {in.programSource == ProgramSource::live ? "Program \u00b7 Input, no delay"
                                                        : "Program \u00b7 switches to Input, no delay",
                true};
    if (!in.build) {
        // Rounded to the nearest second, halves away from zero.
        return {"Program \u00b7 Delay, " + delayText(std::round(in.viewerDelaySeconds)) + " behind live", false};
    }
    const BuildingChoice choice = effectiveChoice(in);
    if (choice == BuildingChoice::startNow)
        return {"Program \u00b7 Delay, " + delayText(in.startNowDelaySeconds) + " behind live", false};
    const std::string after = ", then Delay, " + delayText(in.delayAfterBuildSeconds) + " behind live";
    if (choice == BuildingChoice::holdingMedia && in.hasHoldingMedia) {
        std::string title = in.holdingTitle;
        // The title now stands in mid-sentence, so "The holding image" becomes "the holding
        // image". The cast is needed because tolower() is undefined for a negative char.
        if (!title.empty()) title[0] = char(std::tolower(static_cast<unsigned char>(title[0])));
        return {"Program \u00b7 " + title + after, false};
    }
    return {std::string("Program \u00b7 ") + (in.resumesMidShow ? "the current Program frame" : "the first recorded frame") +
                after,
            false};
}

std::string GoLiveConfirmation::inputDescription(const Inputs& in) {
    if (!in.hasDevice) return "Not selected";
    if (in.inputName.empty()) return in.deviceName;
    return in.deviceName + " \u00b7 " + in.inputName;
}

std::vector<GoLiveConfirmation::Row> GoLiveConfirmation::rows(const Inputs& in) {
    const ViewersSee viewers = viewersSee(in);
    const std::string bitrate = UIFormat::general(in.videoBitrateMbps);
    std::vector<Row> rows{
        {"Viewers see", viewers.text, viewers.caution ? std::optional(Theme::Role::caution) : std::nullopt},
        {"Input", inputDescription(in), std::nullopt},
        {"Video", in.resolutionName + " \u00b7 " + bitrate + " Mbps", std::nullopt},
        {"Audio", "48 kHz \u00b7 " + std::to_string(in.audioBitrate / 1000) + " kbps", std::nullopt},
        {"Recording", in.isRecording ? "Continues" : "Not recording", std::nullopt},
    };
    // Present only for mock streaming; the sheet hides its "Mode" row when this one is missing.
    if (in.isMock) rows.push_back({"Mode", "Mock streaming (Settings \u203a Streaming)", std::nullopt});
    return rows;
}

namespace {

// True when holding media will fill the wait. Playing media then needs no warning that it stops,
// and a missing input signal need not block, since viewers see the holding media first.
bool holdingCoversBuild(const GoLiveConfirmation::Inputs& in) {
    return in.build && GoLiveConfirmation::effectiveChoice(in) == BuildingChoice::holdingMedia && in.hasHoldingMedia;
}

}  // namespace

// The order is the order on screen, the most serious first. Stopped capture hides the signal
// warning, because starting the recording is the first thing to do. The sheet compares the whole
// list with the last one to decide whether to rebuild.
std::vector<GoLiveConfirmation::Warning> GoLiveConfirmation::warnings(const Inputs& in) {
    std::vector<Warning> list;
    if (delayUnderMinimum(in))
        list.push_back({"critical", "xmark.shield.fill", Theme::Role::destructive,
                        "Do not go live: the delay is under the minimum.",
                        "Wait for the delay to build back up, or lower Minimum Delay."});
    if (!in.captureActive)
        list.push_back({"capture", "exclamationmark.triangle.fill", Theme::Role::caution,
                        "Recording is stopped. Viewers will see black.", "Start Recording (Ctrl+Shift+R) first."});
    else if (in.noSignal)
        list.push_back({"signal", "exclamationmark.triangle.fill", Theme::Role::caution,
                        "The input has no signal. Viewers will see black.",
                        "Check the cable or choose another input (Ctrl+I)."});
    if (in.mediaPlaying && !holdingCoversBuild(in)) {
        // Says what replaces the playing media, following the same order of cases as viewersSee():
        // black without capture, then no build, then the choice made for the build.
        std::string title;
        if (!in.captureActive)
            title = "The pre-show stops when you go live, and viewers see black until recording starts.";
        else if (!in.build)
            title = "The pre-show stops when you go live and viewers see the camera.";
        else if (effectiveChoice(in) == BuildingChoice::startNow)
            title = "The pre-show stops when you go live, and viewers see the show " +
                    delayText(in.startNowDelaySeconds) + " behind.";
        else if (in.resumesMidShow)
            title = "The pre-show stops when you go live, and viewers see the current Program frame until the delay "
                    "is ready.";
        else
            title = "The pre-show stops when you go live, and viewers see the first recorded frame until the delay "
                    "is ready.";
        list.push_back({"media", "exclamationmark.triangle.fill", Theme::Role::caution, title,
                        "To stream the pre-show, go live first, then play it."});
    }
    return list;
}

// Not every warning blocks: the one about playing media never does, and the signal warning can be
// listed without blocking when holding media covers the build.
bool GoLiveConfirmation::isBlocked(const Inputs& in) {
    return delayUnderMinimum(in) || !in.captureActive || (in.noSignal && !holdingCoversBuild(in));
}

// Applies only at the critical safety level. Without a build that level alone decides; with one,
// what counts is the delay viewers will end up with. At a minimum of 10, waiting for a delay of 30
// passes, while starting now with exactly 10 counts as under, because the comparison demands more
// than the minimum.
bool GoLiveConfirmation::delayUnderMinimum(const Inputs& in) {
    if (!in.safetyCritical) return false;
    if (!in.build) return true;
    const double viewersGet =
        effectiveChoice(in) == BuildingChoice::startNow ? in.startNowDelaySeconds : in.delayAfterBuildSeconds;
    return !(viewersGet > in.minimumSafetySeconds);
}

std::string GoLiveConfirmation::destinationName(StreamDestinationKind kind) {
    switch (kind) {
        case StreamDestinationKind::youtube: return "YouTube Live";
        case StreamDestinationKind::customRTMP: return "Custom RTMP";
        case StreamDestinationKind::srt: return "SRT";
    }
    return {};
}

std::string GoLiveConfirmation::subtitle(const Inputs& in) {
    const std::string name = destinationName(in.destination);
    return in.eventName.empty() ? name : name + " \u00b7 " + in.eventName;
}

std::string GoLiveConfirmation::goLiveHelp(const Inputs& in) {
    return "Go Live. Start streaming Program to " + destinationName(in.destination) + ".";
}

std::string GoLiveConfirmation::buildingText(const DelayBuild& build, bool readyForGo) {
    // An armed delay keeps recording past its length while it waits; it is ready, not building.
    if (readyForGo)
        return "Your " + delayText(build.target) + " delay is ready: " + delayText(build.target) +
               " recorded. Until you choose Go To Program (Ctrl+Return), viewers will see:";
    // Rounded down so the text never claims more than is recorded: 12.9 seconds built are given as
    // 12.
    return "Your " + delayText(build.target) + " delay is still building (" + delayText(std::floor(build.built)) +
           " recorded). Until it is ready, viewers will see:";
}

// Returns the texts in the order holdingMedia, firstFrame, startNow, which the sheet relies on
// when it assigns them by position. The start-now delay has a value only during a build, so call
// this only then.
std::vector<std::string> GoLiveConfirmation::optionTexts(const Inputs& in) {
    const double startNow = in.startNowDelaySeconds;
    return {
        in.hasHoldingMedia ? in.holdingTitle + ", then the show from " +
                                 (in.resumesMidShow ? "where Program paused" : "the start of the recording")
                           : "A holding slide (none chosen yet)",
        in.resumesMidShow ? "The current Program frame, then the show from there"
                          : "The first recorded frame, then the show from the start of the recording",
        "The show now, with a " + delayText(startNow) + " delay",
    };
}

std::vector<GoLiveConfirmation::Step> GoLiveConfirmation::goLiveSteps(bool pendingSource, bool building,
                                                                      BuildingChoice choice, bool hasHoldingMedia,
                                                                      bool holdingOnAir) {
    std::vector<Step> steps;
    // Goes first, so that a Program source still pending is dropped before the stream starts.
    if (pendingSource) steps.push_back(Step::clearPendingSource);
    if (!building) {
        steps.push_back(Step::confirmGoLive);
        return steps;
    }
    switch (choice) {
        case BuildingChoice::firstFrame: steps.push_back(Step::confirmGoLive); break;
        case BuildingChoice::startNow:
            // The delay is started before the stream, so the stream opens on the show rather than
            // on a waiting frame.
            steps.push_back(Step::startDelayNow);
            steps.push_back(Step::confirmGoLive);
            break;
        case BuildingChoice::holdingMedia:
            // The media can disappear between showing the choice and pressing the button; going
            // live then works as for firstFrame.
            if (!hasHoldingMedia) {
                steps.push_back(Step::confirmGoLive);
            } else if (holdingOnAir) {
                // Program stays on the holding media; the delay follows once built.
                steps.push_back(Step::confirmGoLiveKeepingProgram);
                steps.push_back(Step::cueDelay);
            } else {
                // Going live stops media that is playing, so the holding media has to start after
                // it. In the branch above it is already on air and is kept there instead.
                steps.push_back(Step::confirmGoLive);
                steps.push_back(Step::playHoldingMedia);
            }
            break;
    }
    return steps;
}

}  // namespace velmorant
