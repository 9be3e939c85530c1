// The Program media player panel's rules: its state from the media status and its time texts.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <utility>

#include "MediaStatusSamples.h"
#include "media/MediaPlayerStatus.h"
#include "media/MediaStatus.h"
#include "program/ProgramSource.h"
#include "ui/playlists/model/MediaPlayerRules.h"

namespace velmorant {
namespace {

// The third argument does not put the panel on air by itself: onAir also needs media as Program's
// source. A default MediaStatus has nothing loaded, so the panel shows its fixed texts and an
// empty position.
TEST(PlayerPanelState, FromTheMediaStatus) {
    const MediaStatus nothing;
    auto state = PlayerPanelState::from(nothing, ProgramSource::live, false);
    EXPECT_FALSE(state.loaded);
    EXPECT_EQ(state.label, "Program player");
    EXPECT_EQ(state.name, "Nothing loaded");
    EXPECT_EQ(state.position, "");

    // An ended item still counts as loaded while Program's source is media. The same status
    // therefore gives an empty panel under live and the item's name and place under media.
    MediaStatus ended = loadedStatus();
    ended.player.ended = true;
    EXPECT_FALSE(PlayerPanelState::from(ended, ProgramSource::live, true).loaded) << "ended while Program moved on";
    state = PlayerPanelState::from(ended, ProgramSource::media, false);
    EXPECT_TRUE(state.loaded) << "ended while Program still shows media";
    EXPECT_EQ(state.name, "Opening Titles");
    EXPECT_EQ(state.position, "Pre-Show 1/12");
    EXPECT_EQ(state.label, "Program");
    EXPECT_FALSE(state.onAir);

    state = PlayerPanelState::from(loadedStatus(), ProgramSource::media, true);
    EXPECT_TRUE(state.onAir);
    EXPECT_EQ(state.label, "On Air");

    // The index is zero-based and shown from one, and a missing index reads like index 0, so both
    // give 1/12. A missing kind leaves its word empty but keeps the space after it.
    MediaStatus noIndex = loadedStatus();
    noIndex.player.itemIndex.reset();
    EXPECT_EQ(PlayerPanelState::from(noIndex, ProgramSource::media, false).position, "Pre-Show 1/12");
    noIndex.playlistKind.reset();
    EXPECT_EQ(PlayerPanelState::from(noIndex, ProgramSource::media, false).position, " 1/12");
    EXPECT_FALSE(PlayerPanelState::from(loadedStatus(), ProgramSource::live, true).onAir)
        << "on air only counts while media is on Program";
}

// The playing flag matters only while media is Program's source: editedDelay with a playing item
// still offers "Play on Program", the one title that is shown as text.
TEST(PlayerPanelState, PlayButtonFollowsProgramAndThePlayer) {
    const struct {
        ProgramSource source;
        bool playing;
        const char* title;
        bool showsTitle;
    } cases[] = {
        {ProgramSource::live, false, "Play on Program", true},
        {ProgramSource::editedDelay, true, "Play on Program", true},
        {ProgramSource::media, false, "Play Media", false},
        {ProgramSource::media, true, "Pause Media", false},
    };
    for (const auto& c : cases) {
        const auto state = PlayerPanelState::from(loadedStatus(c.playing), c.source, false);
        EXPECT_EQ(state.playTitle, c.title);
        EXPECT_EQ(state.playShowsTitle, c.showsTitle) << c.title;
    }
}

TEST(MediaPlayerTexts, TimesRangesAndVolumes) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // 3725 s is 3600 + 2 × 60 + 5, so 1:02:05. The hours part appears only when there are hours.
    EXPECT_EQ(MediaPlayerTexts::timeText(12, 3725), "0:12 / 1:02:05");
    EXPECT_EQ(MediaPlayerTexts::timeText(50, 10), "0:50 / 0:10") << "a late position is shown as it is";
    EXPECT_EQ(MediaPlayerTexts::timeText(nan, 0), "0:00 / 0:00");
    EXPECT_EQ(MediaPlayerTexts::spokenTime(65, 3600), "1 minute, 5 seconds of 1 hour");
    // Zero, negative, sub-second and non-finite durations all give 1, so the scrub range is never
    // empty or unbounded; 30 passes through unchanged.
    for (auto [duration, range] : std::initializer_list<std::pair<double, double>>{
             {0, 1}, {0.4, 1}, {30, 30}, {inf, 1}, {nan, 1}, {-5, 1}})
        EXPECT_EQ(MediaPlayerTexts::scrubRange(duration), range) << duration;
    // 0.125 is exact in binary, so 12.5 is a true half and shows rounding up to 13. Values outside
    // 0 to 1 are clamped, and not-a-number gives 0.
    for (auto [volume, percent] : std::initializer_list<std::pair<float, int>>{
             {0.8f, 80}, {0.125f, 13}, {1.5f, 100}, {-1.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}})
        EXPECT_EQ(MediaPlayerTexts::volumePercent(volume), percent) << volume;

    MediaPlayerStatus still;
    still.isImage = true;
    EXPECT_EQ(MediaPlayerTexts::programRemaining(still, 3), "Still");
    MediaPlayerStatus video;
    video.duration = 95;
    // 95 − 83 leaves 12 s. An infinite position counts as 0, which leaves the whole 1:35. The sign
    // is U+2212, not a hyphen.
    EXPECT_EQ(MediaPlayerTexts::programRemaining(video, 83), "\u22120:12");
    EXPECT_EQ(MediaPlayerTexts::programRemaining(video, inf), "\u22121:35");
    // An unreadable duration counts as 0, and 0 − 3 is held at zero instead of going negative.
    video.duration = nan;
    EXPECT_EQ(MediaPlayerTexts::programRemaining(video, 3), "\u22120:00");
}

}  // namespace
}  // namespace velmorant
