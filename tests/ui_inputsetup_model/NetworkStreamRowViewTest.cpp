// What the network stream row shows, as a table: the status line follows the link check, and the
// missing-tool note waits for the support check.
#include <gtest/gtest.h>

#include "app/YouTubeModel.h"
#include "ui/inputsetup/model/NetworkCheck.h"
#include "ui/inputsetup/model/NetworkStreamRowView.h"

namespace velmorant {
namespace {

using Kind = NetworkCheck::Kind;

// Derives the row's view from the typed text, the link check, a flag for YouTube links and the
// tool's support status, then checks the status line, buttons and symbol. With no check under way,
// the only status is the missing-tool note. Once there is a check, its kind picks the text.
TEST(NetworkStreamRowView, TheStatusLineFollowsTheCheckAndTheToolNoteWaitsForTheSupportCheck) {
    using View = NetworkStreamRowView;
    YouTubeSupportStatus missing;
    missing.hasChecked = true;
    YouTubeSupportStatus unchecked;
    // Differs from missing only by having info, so the note's absence below is due to the tool
    // being found.
    YouTubeSupportStatus present = missing;
    present.info = YTDLPInfo{};

    const View note = View::derive("youtube.com/live/x", {}, true, missing);
    EXPECT_TRUE(note.showsStatus && note.showsSupportButton);
    EXPECT_EQ(note.text, "YouTube links need the free yt-dlp tool. Install it in YouTube Support.");
    EXPECT_FALSE(View::derive("youtube.com/live/x", {}, true, unchecked).showsStatus) << "before the check ends";
    EXPECT_FALSE(View::derive("youtube.com/live/x", {}, true, present).showsStatus);
    // The tool is missing here too, but the flag is false for this address, so no note appears.
    EXPECT_FALSE(View::derive("https://a.b/c.m3u8", {}, false, missing).showsStatus);

    // Tabs and newlines count as blank, so this text leaves the button disabled, while " x "
    // enables it despite its outer spaces.
    EXPECT_FALSE(View::derive(" \t\n", {}, false, missing).useEnabled);
    EXPECT_TRUE(View::derive(" x ", {}, false, missing).useEnabled);

    const View checking = View::derive("x", NetworkCheck{Kind::checking}, true, present);
    EXPECT_TRUE(checking.showsProgress);
    EXPECT_EQ(checking.text, "Checking the YouTube link\u2026");
    const View video = View::derive("x", NetworkCheck::video("A video.", "https://youtu.be/x"), true, present);
    EXPECT_TRUE(video.showsVideoButtons);
    EXPECT_EQ(video.symbol, "play.rectangle");
    // The support button follows the check's own flag: it shows although the status says the tool
    // is present. The "Private." failure passes false and gets no button.
    const View failed = View::derive("x", NetworkCheck::failed("No tool.", true), true, present);
    EXPECT_TRUE(failed.caution && failed.showsSupportButton);
    EXPECT_EQ(failed.symbol, "exclamationmark.triangle.fill");
    EXPECT_FALSE(View::derive("x", NetworkCheck::failed("Private.", false), true, present).showsSupportButton);
    EXPECT_EQ(View::derive("x", NetworkCheck{Kind::videoHere}, true, present).text,
              "Plays here: it downloads once when recording starts, then runs on a loop.");
    EXPECT_EQ(View::derive("x", NetworkCheck{Kind::live}, true, present).text, "Found the live stream.");
}

}  // namespace
}  // namespace velmorant
