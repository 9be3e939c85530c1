// Program's tally and the texts that say what viewers see: pure rules over the model's values,
// and the model's reading of the emergency fallback from the library.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/ProgramStatusTexts.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

using namespace ProgramStatusTexts;

// Shortens the tables below; it builds the delay state only and leaves the source and the flags to
// the caller.
const ProgramDelayState hold(HoldReason reason) { return ProgramDelayState::hold(reason); }

TEST(ProgramStatusTextsTest, TallyFollowsEmergencyThenTheDelayedHoldThenWhetherAnybodyReceives) {
    struct Case {
        const char* name;
        ProgramSource source;
        ProgramDelayState delay;
        bool emergency, onAir;
        TallyKind expected;
    };
    // Rows overlap on purpose to pin the order. The first is live, on air and in emergency, and
    // emergency wins. A hold is looked at only while the edited delay is on Program: the operator
    // hold under a live source gives noOutput because nobody receives. The mediaOnProgram hold has
    // no tally of its own, so programIsOnAir decides there and gives onAir.
    const Case cases[] = {
        {"emergency beats everything", ProgramSource::live, ProgramDelayState::onAir(), true, true, TallyKind::emergency},
        {"operator hold", ProgramSource::editedDelay, hold(HoldReason::operatorPause), false, true, TallyKind::hold},
        {"safety hold", ProgramSource::editedDelay, hold(HoldReason::safety), false, true, TallyKind::safetyHold},
        {"emergency hold", ProgramSource::editedDelay, hold(HoldReason::emergency), false, false, TallyKind::emergency},
        {"building", ProgramSource::editedDelay, hold(HoldReason::waitingForFrames), false, true, TallyKind::waiting},
        {"media hold falls through", ProgramSource::editedDelay, hold(HoldReason::mediaOnProgram), false, true,
         TallyKind::onAir},
        {"a hold of the delay is not Program's while Input is on it", ProgramSource::live,
         hold(HoldReason::operatorPause), false, false, TallyKind::noOutput},
        {"running delay off air", ProgramSource::editedDelay, ProgramDelayState::onAir(), false, false,
         TallyKind::noOutput},
    };
    for (const Case& c : cases) {
        // Fresh inputs for each row, so no flag carries over from the row before.
        Inputs in;
        in.source = c.source, in.delayState = c.delay, in.isEmergencyActive = c.emergency, in.programIsOnAir = c.onAir;
        EXPECT_EQ(tallyKind(in), c.expected) << c.name;
    }
}

// The badge, the viewer note and the tally help must agree on whether viewers see the cut or some
// other source.
TEST(ProgramStatusTextsTest, EmergencyTextsNameTheSourceViewersStillSee) {
    Inputs in;
    in.isEmergencyActive = true;
    in.source = ProgramSource::replay;
    EXPECT_EQ(emergencyBadgeTitle(in), "Emergency Cut \u00B7 Vazaro on Program");
    EXPECT_EQ(emergencyViewerNote(in), "Only the delayed program is held; viewers still see Vazaro. Back to Delay (Ctrl+L).");
    // With a viewer note present, the help is the note after an "Emergency Cut: " prefix; without
    // one, as in the loop below, it is the default help of the emergency tally.
    EXPECT_EQ(tallyHelp(in),
              "Emergency Cut: Only the delayed program is held; viewers still see Vazaro. Back to Delay (Ctrl+L).");

    // The delayed program on Program, or a fallback picture in place: the cut is what viewers see.
    for (const auto& [source, fallbackMedia] : {std::pair{ProgramSource::editedDelay, false}, {ProgramSource::media, true}}) {
        // Only these two fields change; isEmergencyActive stays true from above. Media counts as
        // the cut itself here because fallbackShowsMedia is set with it.
        in.source = source, in.fallbackShowsMedia = fallbackMedia;
        EXPECT_EQ(emergencyBadgeTitle(in), "Emergency Cut");
        EXPECT_EQ(emergencyViewerNote(in), std::nullopt);
        EXPECT_EQ(tallyHelp(in), tallyDefaultHelp(TallyKind::emergency));
    }
}

// The stage badge and the tally read the same inputs but differ while the delay builds: the tally
// says waiting, the badge says whether anyone receives.
TEST(ProgramStatusTextsTest, StageBadgeTellsWhetherAnybodyReceivesWhileTheDelayBuilds) {
    Inputs in;
    in.source = ProgramSource::editedDelay;
    in.delayState = hold(HoldReason::waitingForFrames);
    EXPECT_EQ(stageBadgeHelp(in), tallyDefaultHelp(TallyKind::noOutput));
    EXPECT_EQ(tallyHelp(in), tallyDefaultHelp(TallyKind::waiting));
    in.programIsOnAir = true;
    EXPECT_EQ(stageBadgeHelp(in), tallyDefaultHelp(TallyKind::onAir));
    // programIsOnAir is still true from the step before, so this also shows that an operator's
    // hold comes before the on-air text on the badge.
    in.delayState = hold(HoldReason::operatorPause);
    EXPECT_EQ(stageBadgeHelp(in), tallyDefaultHelp(TallyKind::hold));
}

// Both notes warn that an edit of the delayed program won't change what viewers see now, but they
// do so for different sources.
TEST(ProgramStatusTextsTest, BypassNotesWarnOnlyWhenAnotherSourceIsOnProgram) {
    Inputs in;
    in.programDelayEnabled = true;
    in.source = ProgramSource::editedDelay;
    EXPECT_EQ(killBypassNote(in), std::nullopt);
    EXPECT_EQ(removeBypassNote(in), std::nullopt);

    // Media on Program brings the kill note but no remove note: the remove note says that the part
    // already went out live, which holds only for Input.
    in.source = ProgramSource::media;
    EXPECT_EQ(killBypassNote(in), "Media is on Program, so this removes the seconds from the delayed program only and "
                                  "viewers keep seeing Media. Back to Delay (Ctrl+L) first.");
    EXPECT_EQ(removeBypassNote(in), std::nullopt);

    in.source = ProgramSource::live;
    EXPECT_EQ(removeBypassNote(in), "Input is on Program, so this already went out live. Removing it changes only the "
                                    "delayed program. Back to Delay (Ctrl+L) first.");
    // The source is still live here; with the delay setting off there is no delayed program to
    // warn about, so the note goes away.
    in.programDelayEnabled = false;
    EXPECT_EQ(removeBypassNote(in), std::nullopt);
}

TEST(ProgramStatusTextsTest, SourceUnavailableReasons) {
    struct Case {
        const char* name;
        ProgramSource source;
        bool delayOn, recording, archive, playlist;
        std::optional<std::string> expected;
    };
    // Where two reasons hold at once, the table fixes which one is told. Replay with no recording
    // and an open archive says "Nothing recorded yet.", and the archive is named only once a
    // recording exists. Input is available even with everything else off, and media depends on the
    // loaded playlist alone, not on the delay or a recording.
    const Case cases[] = {
        {"delay off", ProgramSource::editedDelay, false, true, false, true,
         "Turn on Program Delay (the switch in the delay band)."},
        {"delay on", ProgramSource::editedDelay, true, false, false, false, std::nullopt},
        {"input always", ProgramSource::live, false, false, true, false, std::nullopt},
        {"nothing recorded comes first", ProgramSource::replay, true, false, true, true, "Nothing recorded yet."},
        {"archive open", ProgramSource::replay, true, true, true, true, "Close the archive to put Vazaro on Program."},
        {"replay ready", ProgramSource::replay, true, true, false, false, std::nullopt},
        {"nothing loaded", ProgramSource::media, true, true, false, false,
         "Nothing is loaded on the program player. Click media in the Media inspector (Ctrl+Alt+2), then Take (T) "
         "puts it on Program."},
        {"playlist loaded", ProgramSource::media, false, false, false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        Inputs in;
        in.programDelayEnabled = c.delayOn, in.hasRecording = c.recording, in.archiveOpen = c.archive,
        in.programPlaylistLoaded = c.playlist;
        // The source is passed as an argument and in.source keeps its default: the question is
        // whether a source could be put on Program, not what is there now.
        EXPECT_EQ(programSourceUnavailableReason(in, c.source), c.expected) << c.name;
    }
}

TEST(ProgramStatusTextsTest, WorstStorageWarningBySeverity) {
    using W = StorageWarning;
    // No warnings gives no value rather than a mildest one.
    EXPECT_EQ(worstWarning({}), std::nullopt);
    // The worst warning stands in a different place in each list, last here and in the middle two
    // lines below, so neither taking the first nor the last would pass. Together the three lists
    // rank almostFull below slowWrites, cannotKeepUp below belowMinimum, and unavailable above
    // belowMinimum.
    EXPECT_EQ(worstWarning({W::almostFull, W::slowWrites}), W::slowWrites);
    EXPECT_EQ(worstWarning({W::almostFull, W::cannotKeepUp, W::belowMinimum}), W::belowMinimum);
    EXPECT_EQ(worstWarning({W::slowWrites, W::unavailable, W::belowMinimum}), W::unavailable);
}

// Follows one fallback asset through its states: not chosen, chosen but not in the library,
// present, and present with its file gone. "Shows media" needs a usable file, while "is missing"
// asks only whether the library holds the asset.
TEST(ProgramStatusTextsTest, ModelReadsTheFallbackMediaFromTheLibrary) {
    auto state = test::makeState();
    MediaAsset slate;
    slate.name = "Slate";
    // Replaces the whole library document. The slate below is a local value, so a change to it
    // reaches the model only when it is set again through this function.
    const auto setAssets = [&](std::vector<MediaAsset> assets) {
        state->mediaModel.mediaDocument.forceSet(MediaDocument{std::move(assets)});
    };
    // Input on Program makes the emergency title depend on the fallback: it names Input unless the
    // fallback picture is what viewers see.
    state->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::live; });

    EXPECT_FALSE(state->emergencyFallbackShowsMedia());
    EXPECT_FALSE(state->emergencyFallbackMediaIsMissing());

    // The setting keeps only the asset's id, so it can point at something the library doesn't
    // have.
    state->settings().emergencyFallback.set(EmergencyFallback::media(slate.id));
    EXPECT_FALSE(state->emergencyFallbackShowsMedia());
    EXPECT_TRUE(state->emergencyFallbackMediaIsMissing()) << "no such asset in the library";
    EXPECT_EQ(state->emergencyBadgeTitle(), "Emergency Cut \u00B7 Input on Program");

    setAssets({slate});
    EXPECT_TRUE(state->emergencyFallbackShowsMedia());
    EXPECT_FALSE(state->emergencyFallbackMediaIsMissing());
    EXPECT_EQ(state->emergencyBadgeTitle(), "Emergency Cut");
    EXPECT_EQ(state->emergencyViewerNote(), std::nullopt);

    slate.missing = true;
    setAssets({slate});
    EXPECT_FALSE(state->emergencyFallbackShowsMedia()) << "its file is gone";
    EXPECT_FALSE(state->emergencyFallbackMediaIsMissing()) << "still in the library";

    // The fallback's file is still gone at this point, so the deck values must carry the longer
    // title, the same as when the asset was not in the library.
    state->delayEditsModel.isEmergencyActive.set(true);
    EXPECT_EQ(state->tallyKind(), TallyKind::emergency);
    EXPECT_EQ(state->deckValues().emergencyBadgeTitle, "Emergency Cut \u00B7 Input on Program");
}

}  // namespace
}  // namespace velmorant
