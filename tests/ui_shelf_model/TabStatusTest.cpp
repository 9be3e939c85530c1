// The shelf tabs' marks: what each tab's button says about its pane, and what the model says
// about the stream.
#include "ui/shelf/model/TabStatus.h"

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "streaming/StreamState.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

using Mark = TabStatus::Mark;

// Each case feeds a tab and its inputs to derive() and compares three results: the mark drawn, the
// spoken value and the tooltip suffix. Fields not named in a case keep their defaults.
TEST(TabStatus, MarksFollowExportsMediaAndTheLiveStreamOnly) {
    struct Case {
        ShelfTab tab;
        TabStatus::Inputs in;
        Mark mark;
        // The suffix starts with its own separator, so it can be appended to a tooltip as it is.
        // It is empty along with the mark, which leaves the plain tooltip.
        std::string value, suffix;
    } cases[] = {
        {ShelfTab::clips, {.pendingExports = 0}, TabStatus::None{}, "", ""},
        {ShelfTab::clips, {.pendingExports = 1}, TabStatus::Count{1}, "1 export in progress", " \u00B7 1 exporting"},
        {ShelfTab::clips, {.pendingExports = 12}, TabStatus::Count{12}, "12 exports in progress", " \u00B7 12 exporting"},
        {ShelfTab::clips, {.pendingExports = 4000}, TabStatus::Count{4000}, "4000 exports in progress",
         " \u00B7 4000 exporting"},
        {ShelfTab::media, {.mediaPlaying = true}, TabStatus::Dot{Theme::media()}, "Playing", " \u00B7 Playing"},
        {ShelfTab::media, {.mediaPlaying = false}, TabStatus::None{}, "", ""},
        {ShelfTab::stream, {.streamLive = true}, TabStatus::Dot{Theme::onAir()}, "Live", " \u00B7 Live"},
        {ShelfTab::stream, {.streamLive = false}, TabStatus::None{}, "", ""},
        // Each tab reads only its own condition; two tabs never show a mark.
        {ShelfTab::media, {.pendingExports = 3, .streamLive = true}, TabStatus::None{}, "", ""},
        {ShelfTab::recordings, {.pendingExports = 3, .mediaPlaying = true, .streamLive = true}, TabStatus::None{}, "", ""},
        {ShelfTab::diagnostics, {.pendingExports = 3, .mediaPlaying = true, .streamLive = true}, TabStatus::None{}, "", ""},
    };
    // One export reads "1 export in progress" and twelve read "12 exports in progress". The count
    // is carried in full, so 4000 is not shortened.
    for (const Case& c : cases) {
        const TabStatus status = TabStatus::derive(c.tab, c.in);
        EXPECT_EQ(status.mark, c.mark) << ShelfTabs::rawValue(c.tab) << " " << c.in.pendingExports;
        EXPECT_EQ(status.accessibilityValue, c.value);
        EXPECT_EQ(status.helpSuffix, c.suffix);
    }
}

// Goes through the model with read(), where the test above hands ready inputs to derive().
TEST(TabStatus, OnlyALiveMainStreamCounts) {
    test::FakeAppState model;
    // Live comes first, so the states after it also show that the flag turns off again once the
    // stream is no longer live.
    const StreamState states[] = {StreamState::live(Date{}), StreamState::reconnecting(2), StreamState::failed("gone"),
                                  StreamState::waiting(9000), StreamState::offline(), StreamState::connecting()};
    for (const StreamState& state : states) {
        StreamStatus status;
        status.state = state;
        model->stream.set(status);
        // The expected value is computed from the state's kind, so just the live state may give
        // true. Reconnecting, waiting and connecting belong to a stream in use but still do not
        // count.
        EXPECT_EQ(TabStatus::read(model->replayModel, *model, *model).streamLive, state.kind == StreamState::Kind::live) << int(state.kind);
    }
}

}  // namespace
}  // namespace velmorant
