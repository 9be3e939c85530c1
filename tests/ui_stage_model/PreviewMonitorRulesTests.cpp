// The Preview monitor's rules over plain values: its mode, header, tally and picture, its chips
// and picture-in-picture, its slates, its header controls and badge, the replay subtitle, and
// the header buttons' operations on the model's services.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

#include "ModelTestSupport.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/model/PreviewMonitorRules.h"

namespace velmorant {
namespace {

using Mode = PreviewMonitorRules::Mode;

// The shared starting point: a device that is capturing with a locked signal, and every other
// input left at its default. Cases rely on those defaults. The "parked" row changes nothing and
// expects live mode, while the rows that want an unparked deck clear deckIsParked themselves. It
// returns by value, so a caller can change its copy freely.
PreviewMonitorRules::Inputs recording() {
    PreviewMonitorRules::Inputs in;
    in.hasDevice = true;
    in.deviceName = "Camera";
    in.inputName = "SDI 1";
    in.captureState = CaptureState::capturing();
    in.signal = SignalStatus::Kind::locked;
    return in;
}

// Each row changes the recording inputs and states the whole outcome. Several rows set two
// competing inputs at once to fix which one wins, so a change in the order of checks inside derive
// shows up here.
TEST(PreviewMonitor, ModeTitleTallyAndPicture) {
    const Uuid asset = Uuid::random(), input = Uuid::random();
    struct Case {
        const char* name;
        std::function<void(PreviewMonitorRules::Inputs&)> set;
        Mode mode;
        MonitorTally tally;
        MonitorChannel channel;
        std::string subtitle, value;
    } cases[] = {
        {"parked", [](auto&) {}, Mode::live, MonitorTally::preview, MonitorChannel::live, "Live input", ""},
        {"media beats archive",
         [&](auto& in) {
             // Replay focus and an archive name are what the "archive" row below uses to reach
             // archive mode. Setting them here as well proves that a media cue outranks them.
             in.deckFocus = DeckFocus::replay, in.archiveName = "Tuesday";
             in.mediaPreviewCue = MediaCue{asset, {}, 0, "Intro", false};
         },
         Mode::media, MonitorTally::preview, MonitorChannel::mediaPreview, "Media \u00B7 Intro",
         "Media in Preview, not on air"},
        {"archive", [](auto& in) { in.deckFocus = DeckFocus::replay, in.archiveName = "Tuesday"; }, Mode::archive,
         MonitorTally::replay, MonitorChannel::replay, "Archive \u2014 Tuesday", ""},
        {"delay on, switcher not shown unless parked",
         [&](auto& in) {
             // The switcher preview is requested, but the unparked deck takes precedence and the
             // monitor stays in review.
             in.programDelayEnabled = true, in.deckIsParked = false, in.switcherPreviewOnMonitor = true;
         },
         Mode::review, MonitorTally::review, MonitorChannel::review, "Editing", ""},
        {"delay on, parked: switcher",
         [&](auto& in) {
             // The deck stays parked by default, so the same switcher request now wins even with
             // the delay on. The subtitle is put together from the input's number and name: 3 and
             // "Wide" give "Input 3 · Wide".
             in.programDelayEnabled = true, in.switcherPreviewOnMonitor = true, in.switcherPreviewID = input;
             in.switcherPreviewInput = SwitcherInputState{input, 3, "Wide"};
         },
         Mode::switcher, MonitorTally::preview, MonitorChannel::switcherPreview, "Input 3 \u00B7 Wide",
         "Switcher input in Preview, not recorded until you cut to it"},
        {"switcher input missing", [&](auto& in) { in.switcherPreviewOnMonitor = true, in.switcherPreviewID = input; },
         Mode::switcher, MonitorTally::preview, MonitorChannel::switcherPreview, "Input 0 \u00B7 ", ""},
        {"parked Vazaro", [](auto& in) { in.deckFocus = DeckFocus::replay; }, Mode::live, MonitorTally::preview,
         MonitorChannel::live, "Live input", ""},
        {"replay on program, off air",
         [](auto& in) {
             // Replay focus alone is not enough, as the parked row above still expects live mode.
             // Here the deck is also unparked and Program's source is replay.
             in.deckFocus = DeckFocus::replay, in.deckIsParked = false, in.programSource = ProgramSource::replay;
         },
         Mode::replay, MonitorTally::replay, MonitorChannel::replay, "Vazaro", "On program, off air"},
        {"replay on program, on air",
         [](auto& in) {
             // Same state as the row above with one flag added. Mode, channel and subtitle stay
             // put; the tally and the accessibility value follow the on-air flag.
             in.deckFocus = DeckFocus::replay, in.deckIsParked = false, in.programSource = ProgramSource::replay;
             in.programIsOnAir = true;
         },
         Mode::replay, MonitorTally::onAir, MonitorChannel::replay, "Vazaro", "On air"},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so changes made by one row cannot leak into the next.
        PreviewMonitorRules::Inputs in = recording();
        c.set(in);
        const auto v = PreviewMonitorRules::derive(in, false);
        EXPECT_EQ(v.mode, c.mode) << c.name;
        EXPECT_EQ(v.tally, c.tally) << c.name;
        EXPECT_EQ(v.channel, c.channel) << c.name;
        EXPECT_EQ(v.header.subtitle, c.subtitle) << c.name;
        // This skips the value check for the "switcher input missing" row alone. The other
        // switcher row has a name starting with "delay on", so its accessibility value is still
        // compared.
        if (c.mode != Mode::switcher || !std::string(c.name).starts_with("switcher input"))
            EXPECT_EQ(v.accessibilityValue, c.value) << c.name;
        // Archive mode shares the replay channel but must have no subtitle leaf, so this check
        // depends on the mode and not on the channel.
        EXPECT_EQ(v.header.subtitleLeaf.has_value(), c.mode == Mode::replay) << c.name;
        // A video identity is expected in both switcher rows, including the one where the input's
        // state is absent and just its ID is known.
        EXPECT_EQ(v.videoIdentity.has_value(), c.mode == Mode::switcher) << c.name;
    }
}

// Starts from an unparked deck and varies one condition at a time, so each chip or symbol can be
// traced to the input that controls it.
TEST(PreviewMonitor, ChipsPictureInPictureAndSubtitleSymbol) {
    PreviewMonitorRules::Inputs review = recording();
    review.deckIsParked = false;
    auto v = PreviewMonitorRules::derive(review, false);
    EXPECT_TRUE(v.showsTransportChip && v.transportCaution && v.showsChipCluster && v.showsLivePiP);

    auto live = PreviewMonitorRules::derive(recording(), false);
    EXPECT_FALSE(live.showsTransportChip);
    EXPECT_FALSE(live.showsLivePiP);

    // A slate hides the timecode cluster but not the picture-in-picture.
    PreviewMonitorRules::Inputs stopped = review;
    // Parking is needed for this case: an unparked deck shows no slate even without a device, as
    // the review row in the Slates test expects. The error state alone would therefore not produce
    // one.
    stopped.deckIsParked = true;
    stopped.captureState = CaptureState::error("Disk full");
    auto slated = PreviewMonitorRules::derive(stopped, false);
    EXPECT_TRUE(slated.slate.has_value());
    EXPECT_FALSE(slated.showsChipCluster);
    PreviewMonitorRules::Inputs replaying = review;
    // Moving the focus to replay on an unparked deck must keep the live picture-in-picture, which
    // the parked live state above does not show.
    replaying.deckFocus = DeckFocus::replay;
    EXPECT_TRUE(PreviewMonitorRules::derive(replaying, false).showsLivePiP);

    PreviewMonitorRules::Inputs image = recording();
    // The last member of the cue is its isImage flag, here true. A still has no running time to
    // move through, so no scrub bar is expected.
    image.mediaPreviewCue = MediaCue{Uuid::random(), {}, 0, "Logo", true};
    auto still = PreviewMonitorRules::derive(image, false);
    EXPECT_EQ(still.header.subtitleSymbol, "photo");
    EXPECT_EQ(still.header.subtitleSymbolRole, Theme::Role::media);
    EXPECT_FALSE(still.showsScrubBar);
    // Flipping this one flag on the same cue shows that both the symbol and the scrub bar depend
    // on it.
    image.mediaPreviewCue->isImage = false;
    EXPECT_EQ(PreviewMonitorRules::derive(image, false).header.subtitleSymbol, "film");
    EXPECT_TRUE(PreviewMonitorRules::derive(image, false).showsScrubBar);
}

// A row with an empty title expects no slate at all; its message and actions are then not looked
// at. The other rows give the exact texts and the buttons in order.
TEST(PreviewMonitor, Slates) {
    const Uuid asset = Uuid::random();
    struct Case {
        const char* name;
        std::function<void(PreviewMonitorRules::Inputs&)> set;
        std::optional<std::string> title, message;
        std::vector<std::string> actions;
    } cases[] = {
        {"recording, locked", [](auto&) {}, std::nullopt, std::nullopt, {}},
        {"recording, signal unknown", [](auto& in) { in.signal = SignalStatus::Kind::unknown; }, "No Signal",
         "Camera \u00B7 SDI 1 is connected but sending no picture. Check the cable and that the source is on.", {}},
        {"no device",
         [](auto& in) { in.hasDevice = false; },
         "No Input Selected",
         "Select the device your camera or switcher is plugged into, or open a saved project.",
         {"Select Input\u2026", "Open Project\u2026"}},
        {"starting", [](auto& in) { in.captureState = CaptureState::starting(); }, "Starting Recording\u2026",
         std::nullopt, {}},
        {"reconnecting", [](auto& in) { in.captureState = CaptureState::reconnecting(); }, "Reconnecting to Camera\u2026",
         std::nullopt, {}},
        {"error", [](auto& in) { in.captureState = CaptureState::error("x"); }, "Recording Stopped", "x",
         {"Start Recording"}},
        {"idle, monitor opening",
         [](auto& in) { in.captureState = CaptureState::idle(), in.monitorState = CaptureState::starting(); },
         "Opening Camera\u2026", std::nullopt, {}},
        {"idle, monitor no signal",
         [](auto& in) {
             // While recording is idle the monitor's own state and signal decide. The recording
             // signal is still locked from the starting inputs, so "No Signal" can come from
             // monitorSignal alone.
             in.captureState = CaptureState::idle(), in.monitorState = CaptureState::capturing();
             in.monitorSignal = SignalStatus::Kind::noSignal;
         },
         "No Signal", "Camera is connected but sending no picture. Check the cable and that the source is on.", {}},
        {"idle, monitor locked",
         [](auto& in) {
             // A working monitor picture removes the slate, where the plain idle row below offers
             // "Ready to record".
             in.captureState = CaptureState::idle(), in.monitorState = CaptureState::capturing();
             in.monitorSignal = SignalStatus::Kind::locked;
         },
         std::nullopt, std::nullopt, {}},
        {"idle", [](auto& in) { in.captureState = CaptureState::idle(); }, "Ready to record",
         "Start recording to see Camera.", {"Start Recording"}},
        {"review mode, whatever the engine says",
         [](auto& in) { in.deckIsParked = false, in.hasDevice = false; }, std::nullopt, std::nullopt, {}},
        {"media without a device: loading",
         [&](auto& in) { in.hasDevice = false, in.mediaPreviewCue = MediaCue{asset, {}, 0, "Intro", false}; },
         "Loading Intro\u2026", std::nullopt, {}},
        {"media loaded, unplayable",
         [&](auto& in) {
             // The cue's asset and the loaded asset must be the same ID for the media to count as
             // loaded. Without the second field this would be the "Loading" slate of the row
             // above, whatever the unplayable flag says.
             in.mediaPreviewCue = MediaCue{asset, {}, 0, "Intro", false};
             in.mediaPreviewAssetID = asset, in.mediaPreviewUnplayable = true;
         },
         "Can't Play Intro", "The file is missing or can't be read, so it can't be taken. Esc clears Preview.", {}},
        {"media loaded",
         [&](auto& in) {
             in.mediaPreviewCue = MediaCue{asset, {}, 0, "Intro", false};
             in.mediaPreviewAssetID = asset;
         },
         std::nullopt, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        PreviewMonitorRules::Inputs in = recording();
        c.set(in);
        const auto slate = PreviewMonitorRules::derive(in, false).slate;
        // Comparing optionals makes one check cover three failures: a slate that should not be
        // there, one that is absent, and one with the wrong title.
        EXPECT_EQ(slate ? std::optional(slate->title) : std::nullopt, c.title) << c.name;
        // The checks below dereference the slate, so rows without one stop here.
        if (!slate) continue;
        EXPECT_EQ(slate->message, c.message) << c.name;
        std::vector<std::string> titles;
        for (const auto& action : slate->actions) titles.push_back(action.title);
        EXPECT_EQ(titles, c.actions) << c.name;
        EXPECT_TRUE(slate->dimsVideo);
        EXPECT_EQ(slate->style, MonitorSlate::Style::slate);
    }
    PreviewMonitorRules::Inputs image = recording();
    // No loaded asset is set, so this cue is still loading and a slate exists to dereference. The
    // image flag selects its symbol.
    image.mediaPreviewCue = MediaCue{asset, {}, 0, "Logo", true};
    EXPECT_EQ(PreviewMonitorRules::derive(image, false).slate->systemImage, "photo");
}

// The badge rows all use replay on Program with angle choices available, the state in which the
// angle picker is shown. The later checks take away one condition each.
TEST(PreviewMonitor, HeaderControlsAndBadge) {
    PreviewMonitorRules::Inputs replay = recording();
    replay.deckFocus = DeckFocus::replay, replay.deckIsParked = false, replay.programSource = ProgramSource::replay;
    replay.hasReplayAngleChoices = true;
    // Kind goes in and shown is what must come out. Waiting is turned into noOutput or onAir by
    // the on-air flag, while safetyHold and emergency keep their kind.
    struct Case {
        TallyBadge::Kind kind;
        bool onAir;
        std::string title;
        TallyBadge::Kind shown;
    } cases[] = {
        {TallyBadge::Kind::waiting, false, "Off Air", TallyBadge::Kind::noOutput},
        {TallyBadge::Kind::waiting, true, "On Air", TallyBadge::Kind::onAir},
        {TallyBadge::Kind::safetyHold, false, "Hold \u00B7 Safety", TallyBadge::Kind::safetyHold},
        {TallyBadge::Kind::emergency, true, "Emergency Cut", TallyBadge::Kind::emergency},
    };
    for (const Case& c : cases) {
        PreviewMonitorRules::Inputs in = replay;
        // The emergency title is supplied in every row but may appear in the emergency row alone.
        in.tallyKind = c.kind, in.programIsOnAir = c.onAir, in.emergencyBadgeTitle = "Emergency Cut";
        // The second argument is true here, unlike in the other tests, and the badge is expected
        // to be compact.
        const auto v = PreviewMonitorRules::derive(in, true);
        ASSERT_TRUE(v.badge);
        EXPECT_EQ(v.badge->title, c.title);
        EXPECT_EQ(v.badge->kind, c.shown);
        EXPECT_TRUE(v.badge->compact);
        EXPECT_TRUE(v.showsAnglePicker);
        EXPECT_FALSE(v.showsNotOnAir);
    }
    PreviewMonitorRules::Inputs archive = replay;
    // An archive name replaces the angle picker with the close button, although the copied inputs
    // still say that angle choices exist.
    archive.archiveName = "Tuesday";
    EXPECT_FALSE(PreviewMonitorRules::derive(archive, false).showsAnglePicker);
    EXPECT_TRUE(PreviewMonitorRules::derive(archive, false).showsCloseArchive);
    replay.hasReplayAngleChoices = false;
    EXPECT_FALSE(PreviewMonitorRules::derive(replay, false).showsAnglePicker);
    EXPECT_TRUE(PreviewMonitorRules::derive(recording(), false).showsNotOnAir);
}

TEST(PreviewMonitor, ReplaySubtitleOfAnyOffset) {
    // 65.4 s is 1 min 5 s with the fraction dropped. The sign is the typographic minus U+2212, not
    // a hyphen, so a plain "-" would fail.
    EXPECT_EQ(PreviewMonitorRules::replaySubtitle(-65.4), "Vazaro \u22121:05");
    // Not-a-number and both infinities have no minutes and seconds, and converting them to an
    // integer is undefined in C++. They must give the placeholder instead.
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(PreviewMonitorRules::replaySubtitle(bad), "Vazaro --:--");
}

}  // namespace
}  // namespace velmorant
