// The media texts, tallies and playlist order, and the drag text with its two drop readers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QMimeData>
#include <QUrl>

#include "ui/mediaviews/model/MediaPoolDrop.h"
#include "ui/mediaviews/model/MediaPoolFormat.h"
#include "ui/mediaviews/model/MediaTallies.h"

namespace velmorant {
namespace {

// Tables of inputs and expected results pin down formatting, tallying, sorting and parsing on
// values built in memory, with no media library behind them. The helpers video() and
// assetsWithIDs() supply sample assets, and the tests change copies of them to reach each special
// case. The drop tests write a drag text and read it back, so the line format of the writer and
// that of the reader have to stay in step. Table loops pass the input or the row's name to the
// assertion, so a failure tells which row broke.
constexpr double inf = std::numeric_limits<double>::infinity();

// Seconds are rounded to a whole number before they are split, halves going up: 59.5 becomes 60
// and reads 1:00, and 3599.5 becomes 3600 and gains an hour part. Hours don't fold into days, so
// 90061 = 25 * 3600 + 61 reads 25:01:01. NaN and negatives, -inf included, read 0:00. Infinity and
// values too large for a signed 64-bit count (about 9.22e18) read --:--, which is why 9.2e18 still
// has a clock and 9.3e18 has none.
TEST(MediaPoolFormatTest, ClockTable) {
    const std::pair<double, const char*> cases[] = {
        {65.4, "1:05"},   {59.5, "1:00"},       {3599.5, "1:00:00"}, {-3, "0:00"},       {NAN, "0:00"},
        {0, "0:00"},      {3599, "59:59"},      {90061, "25:01:01"}, {inf, "--:--"},     {-inf, "0:00"},
        {1e300, "--:--"}, {9.3e18, "--:--"},    {9.2e18, "2555555555555555:33:20"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(MediaPoolFormat::clock(seconds), text) << seconds;
}

// A rate that two decimals can't tell from a whole number loses its decimals: 30.001 reads 30 fps.
// Others keep both digits, so 29.9 reads 29.90. Zero, negative, NaN, infinite and absurdly large
// rates give no text at all, which lets a caller leave the part out.
TEST(MediaPoolFormatTest, FrameRateTable) {
    const std::pair<double, std::optional<std::string>> cases[] = {
        {0, std::nullopt},       {-25, std::nullopt},     {NAN, std::nullopt},     {inf, std::nullopt},
        {25, "25 fps"},          {29.97002997, "29.97 fps"}, {23.976, "23.98 fps"}, {29.9, "29.90 fps"},
        {30.001, "30 fps"},      {59.94, "59.94 fps"},    {60.0, "60 fps"},        {1e300, std::nullopt},
    };
    for (const auto& [fps, text] : cases) EXPECT_EQ(MediaPoolFormat::frameRate(fps), text) << fps;
}

MediaAsset video() {
    MediaAsset a;
    a.name = "Opener";
    a.kind = MediaKind::video;
    // 3723 = 3600 + 2 * 60 + 3, so hours, minutes and seconds all differ in the expected 1:02:03
    // and a swapped part would show.
    a.duration = 3723;
    a.width = 1920;
    a.height = 1080;
    a.frameRate = 29.97;
    a.hasAudio = true;
    // Sizes are told in decimal units: 1.2 * 10^9 bytes reads 1.2 GB.
    a.byteSize = 1'200'000'000;
    return a;
}

TEST(MediaPoolFormatTest, DetailsOfEachKind) {
    EXPECT_EQ(MediaPoolFormat::details(video()), "1:02:03 \u00B7 1920 \u00D7 1080 \u00B7 29.97 fps \u00B7 Audio \u00B7 1.2 GB");

    MediaAsset silent = video();
    silent.hasAudio = false;
    // A size of 0 drops the size part together with its separator, while a video without sound
    // still says so.
    silent.byteSize = 0;
    EXPECT_EQ(MediaPoolFormat::details(silent), "1:02:03 \u00B7 1920 \u00D7 1080 \u00B7 29.97 fps \u00B7 No audio");

    MediaAsset still;
    // For an image the word Still stands where the duration would be, and there is no audio part,
    // although hasAudio was not set here.
    still.kind = MediaKind::image;
    still.width = 4000;
    still.height = 3000;
    still.byteSize = 2'500'000;
    EXPECT_EQ(MediaPoolFormat::details(still), "Still \u00B7 4000 \u00D7 3000 \u00B7 2.5 MB");

    MediaAsset sound;
    sound.kind = MediaKind::audio;
    sound.duration = 205;
    sound.hasAudio = true;
    sound.byteSize = 4'100'000;
    EXPECT_EQ(MediaPoolFormat::details(sound), "3:25 \u00B7 Audio \u00B7 4.1 MB");

    MediaAsset broken = sound;
    // Bad numbers must not leak into the text: the NaN duration falls back to 0:00 and the
    // infinite frame rate is left out.
    broken.duration = NAN;
    broken.frameRate = -inf;
    EXPECT_EQ(MediaPoolFormat::details(broken), "0:00 \u00B7 Audio \u00B7 4.1 MB");
}

TEST(MediaPoolFormatTest, SpokenLabel) {
    MediaAsset picture;
    // The name has to come through unchanged, with no escaping of characters that mean something
    // in rich text.
    picture.name = "<b>A&B</b>";
    picture.kind = MediaKind::image;
    picture.missing = true;
    picture.isFavorite = true;
    EXPECT_EQ(MediaPoolFormat::spoken(picture), "<b>A&B</b>, image, missing, favorite");

    MediaAsset clip = video();
    // 65 seconds is spoken in words as 1 minute, 5 seconds, unlike the 1:05 of the clock. Size,
    // dimensions and audio are not spoken.
    clip.duration = 65;
    EXPECT_EQ(MediaPoolFormat::spoken(clip), "Opener, video, 1 minute, 5 seconds");
}

// The tallies of one asset and of playlist entries.
struct TallyCase {
    const char* what;
    ProgramSource source;
    bool ended;
    bool onAir;
    // Playlist and index of what the player holds; askPlaylist and askIndex below name the place
    // whose tallies are asked for. The asset is the same on both sides in each row, so only the
    // place can make a difference.
    std::optional<Uuid> playerPlaylist;
    std::optional<int> playerIndex;
    bool cued;
    std::optional<Uuid> askPlaylist;
    std::optional<int> askIndex;
    // The order counts as well, since whole vectors are compared: the Program or on-air tally
    // comes before the preview one.
    std::vector<MediaCueTally> expected;
};

// Shared by the rows and the loop, so that equal ids mean the same asset or playlist. The row
// about another playlist draws a fresh id instead.
const Uuid tallyAsset = Uuid::random();
const Uuid show = Uuid::random();

TEST(MediaTalliesTest, Table) {
    using enum MediaCueTally;
    const TallyCase cases[] = {
        {"on Program, not on air, cued", ProgramSource::media, false, false, {}, {}, true, {}, {}, {program, preview}},
        {"on air and cued", ProgramSource::media, false, true, {}, {}, true, {}, {}, {onAir, preview}},
        {"Program shows another source", ProgramSource::replay, false, true, {}, {}, false, {}, {}, {}},
        {"ended", ProgramSource::media, true, false, {}, {}, false, {}, {}, {}},
        {"playlist without index, player without index", ProgramSource::media, false, false, show, std::nullopt,
         true, show, std::nullopt, {program}},
        {"playlist without index, player at an index", ProgramSource::media, false, false, show, 0, true, show,
         std::nullopt, {}},
        {"entry of another playlist", ProgramSource::media, false, false, Uuid::random(), 0, false, show, 0, {}},
        {"the entry itself", ProgramSource::media, false, false, show, 2, false, show, 2, {program}},
    };
    for (const TallyCase& c : cases) {
        MediaTallyInputs in;
        in.programSource = c.source;
        in.player.assetID = tallyAsset;
        in.player.playlistID = c.playerPlaylist;
        in.player.itemIndex = c.playerIndex;
        in.player.ended = c.ended;
        in.programIsOnAir = c.onAir;
        // The cue always carries an index, 0 if the row has none. For a cue outside playlists that
        // index is ignored, so the first row still gets its preview tally. In the row with a
        // playlist and no index, the cue sits at 0 while the question has no index, so only the
        // program tally remains.
        if (c.cued) in.previewCue = MediaTallyInputs::Cue{tallyAsset, c.playerPlaylist, c.playerIndex.value_or(0)};
        EXPECT_EQ(mediaTallies(in, tallyAsset, c.askPlaylist, c.askIndex), c.expected) << c.what;
    }
    // Here programSource is media, but player.assetID keeps its initial value, so the media source
    // alone must not light a tally.
    MediaTallyInputs empty;
    empty.programSource = ProgramSource::media;
    EXPECT_EQ(mediaTallies(empty, tallyAsset, std::nullopt, std::nullopt), std::vector<MediaCueTally>{})
        << "a player with no asset never matches";
}

// Built-in lists come out as pre-show, holding, post-show, whatever their stored order. Only the
// first list of a built-in kind is kept, so holding2 vanishes, while custom lists all stay.
TEST(MediaPlaylistOrderTest, BuiltInsFirstThenCustomInStoredOrder) {
    auto playlist = [](const char* name, PlaylistKind kind) {
        MediaPlaylist p;
        p.name = name;
        p.kind = kind;
        return p;
    };
    const std::vector<MediaPlaylist> stored{
        playlist("custom1", PlaylistKind::custom),   playlist("holding", PlaylistKind::holding),
        playlist("pre", PlaylistKind::preShow),      playlist("post", PlaylistKind::postShow),
        playlist("custom2", PlaylistKind::custom),   playlist("holding2", PlaylistKind::holding)};
    std::vector<std::string> names;
    for (const auto& p : MediaPlaylistOrder::sorted(stored)) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"pre", "holding", "post", "custom1", "custom2"}));
}

// The drag text and the drop readers.
std::vector<MediaAsset> assetsWithIDs(int count) {
    std::vector<MediaAsset> assets(count);
    // Fresh ids keep the assets distinct, which the set based selection in the drag test depends
    // on.
    for (auto& a : assets) a.id = Uuid::random();
    return assets;
}

TEST(MediaPoolDropTest, PayloadFollowsTheShownSelection) {
    const auto all = assetsWithIDs(4);
    const std::vector<MediaAsset> shown{all[0], all[2], all[3]};  // the second is hidden by a search
    // The selection holds the hidden asset too. Dragging a selected asset takes the selection as
    // far as it is shown, in shown order, so ids 0 and 2 go along and 1 stays behind.
    const std::set<Uuid> selection{all[0].id, all[1].id, all[2].id};
    EXPECT_EQ(MediaPoolDrop::payload(all[0].id, selection, shown), all[0].id.toString() + "\n" + all[2].id.toString());
    // An asset dragged from outside the selection goes alone.
    EXPECT_EQ(MediaPoolDrop::payload(all[3].id, selection, shown), all[3].id.toString());
    EXPECT_EQ(MediaPoolDrop::payload(all[0].id, {all[0].id}, shown), all[0].id.toString());

    const auto data = MediaPoolDrop::dragData(all[0].id, selection, shown);
    // Plain text must be the only format: with URLs in the data, assetIDs() would return nothing.
    EXPECT_EQ(data->formats(), QStringList{"text/plain"});
    EXPECT_EQ(MediaPoolDrop::assetIDs(*data), (std::vector<Uuid>{all[0].id, all[2].id})) << "read back by a drop";
}

std::string lower(const Uuid& id) {
    std::string text = id.toString();
    // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
    // char first.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A line counts only if the whole of it is an id, in either letter case. Blanks and braces are not
// stripped, and a bad line is skipped without ending the read. The NUL row swaps one character for
// a NUL, keeping the line's length, so a check of length alone would not reject it.
TEST(MediaPoolDropTest, AssetIDsOfText) {
    const Uuid a = Uuid::random(), b = Uuid::random();
    const std::string A = a.toString(), B = b.toString();
    struct Case {
        const char* what;
        std::string text;
        std::vector<Uuid> expected;
    };
    const Case cases[] = {
        {"lower case, empty line, trailing blank", lower(a) + "\n\n" + B + " ", {a}},
        {"braces", "{" + A + "}\n" + B, {b}},
        {"CR LF reads as LF", A + "\r\n" + B + "\r\n", {a, b}},
        {"lone CR", A + "\r" + B, {a, b}},
        {"VT and FF", A + "\v" + B + "\f" + A, {a, b, a}},
        {"NEL, LS and PS", A + "\u0085" + B + "\u2028" + A + "\u2029" + B, {a, b, a, b}},
        {"no de-duplication", A + "\n" + A, {a, a}},
        {"NUL inside a line", A.substr(0, 10) + std::string(1, '\0') + A.substr(11) + "\n" + B, {b}},
        {"words and a web link", "https://example.com/clip.mov\nsome words", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(MediaPoolDrop::assetIDs(c.text), c.expected) << c.what;
}

TEST(MediaPoolDropTest, HugeDropTextIsReadInOnePass) {
    const Uuid id = Uuid::random();
    std::string text;
    // Even turns add a padded id in braces, which is refused, and odd turns a bare one, so half of
    // the 100,000 lines count.
    for (int i = 0; i < 100'000; ++i) text += (i % 2 ? id.toString() : "  {" + id.toString() + "}  ") + "\r\n";
    EXPECT_EQ(MediaPoolDrop::assetIDs(text).size(), 50'000u);
}

TEST(MediaPoolDropTest, FilesAreNeverReadAsIDs) {
    const Uuid id = Uuid::random();
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/" + QString::fromStdString(id.toString()))});
    // The text alone would be a valid id, as the second half shows; the URLs beside it are what
    // makes the reader refuse.
    files.setText(QString::fromStdString(id.toString()));
    EXPECT_TRUE(MediaPoolDrop::assetIDs(files).empty());

    QMimeData text;
    text.setText(QString::fromStdString(id.toString()));
    EXPECT_EQ(MediaPoolDrop::assetIDs(text), std::vector<Uuid>{id});
}

TEST(MediaPoolDropTest, FileURLsKeepOrderAndDuplicatesAndSkipWebLinks) {
    QMimeData data;
    // The web link is dropped, the folder with a blank in its name is kept, and b.mov appears
    // twice because it was dropped twice.
    data.setUrls({QUrl::fromLocalFile("/m/b.mov"), QUrl("https://example.com/a.mov"), QUrl::fromLocalFile("/m/a dir"),
                  QUrl::fromLocalFile("/m/b.mov")});
    EXPECT_EQ(MediaPoolDrop::fileURLs(data),
              (std::vector<std::filesystem::path>{"/m/b.mov", "/m/a dir", "/m/b.mov"}));
    EXPECT_TRUE(MediaPoolDrop::fileURLs(QMimeData()).empty());
}

}  // namespace
}  // namespace velmorant
