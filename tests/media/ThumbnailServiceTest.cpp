/*
 * Runs ThumbnailService, StillImage and exifOrientation on media made by ffmpeg and compares the
 * results with ffprobe and with ffmpeg's own pictures. The shared media is built once for the
 * suite, including files derived from it by cutting, patching or renaming bytes, and is only read
 * afterwards. Each test gets a fresh cache folder and service, so no thumbnail carries over, and
 * files a test creates or changes live in that folder. The usual path is a synchronous probe, a
 * check of its fields, then decoding the thumbnail it names and measuring average levels in parts
 * of the picture.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include "capture/AVSync.h"
#include "media/ExifOrientation.h"
#include "media/StillImage.h"
#include "media/ThumbnailService.h"
#include "support/MediaTools.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty vector, not as an error.
std::vector<uint8_t> readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A JPEG with an APP1 "Exif" segment holding one directory entry: orientation `value`; with
// `badOffset` the directory points past the segment's end.
std::vector<uint8_t> withExifOrientation(std::vector<uint8_t> jpeg, int value, bool badOffset = false) {
    // Big-endian TIFF: an 8-byte header whose last byte is the directory's offset, a count of one,
    // a 12-byte entry (tag 0x0112, type short, count 1, the value in the first two of its four
    // bytes) and a zero offset for the next directory. That makes 26 bytes, so offset 8 lands on
    // the count and offset 200 lies outside.
    std::vector<uint8_t> tiff{'M', 'M', 0, 42, 0, 0, 0, uint8_t(badOffset ? 200 : 8), 0, 1,
                              0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, uint8_t(value), 0, 0, 0, 0, 0, 0};
    // The two zeros after the marker hold the place of the length, which is known only once the
    // TIFF bytes are appended.
    std::vector<uint8_t> segment{0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    // A JPEG segment's length counts its own two bytes but not the marker's: 10 + 26 - 2 = 34,
    // stored high byte first as 0 and 34.
    const size_t length = segment.size() - 2;
    segment[2] = uint8_t(length >> 8);
    segment[3] = uint8_t(length);
    // The segment goes right behind the two-byte start-of-image marker, so the input must hold at
    // least those two bytes.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

// Average of one BGRA channel over a rectangle given in fractions of the picture.
double average(const PixelBuffer& p, double x0, double y0, double x1, double y1, int channel = 1) {
    double sum = 0;
    int n = 0;
    // Edges are cut down to whole pixels and the far edge is left out: 0.25 to 0.75 of a width of
    // 480 covers columns 120 to 359. Rows are found through the stride, because a row may be
    // longer than width times 4.
    for (int y = int(y0 * p.height()); y < int(y1 * p.height()); ++y)
        for (int x = int(x0 * p.width()); x < int(x1 * p.width()); ++x, ++n)
            sum += p.data(0)[p.stride(0) * size_t(y) + size_t(x) * 4 + size_t(channel)];
    // A rectangle too small to hold a pixel gives 0 rather than a division by zero.
    return n ? sum / n : 0;
}

// ffmpeg's own picture of `file` at `seconds`, shrunk to one pixel: its green level.
double ffmpegLevelAt(const fs::path& file, double seconds) {
    // With -ss ahead of -i, ffmpeg seeks in the input before decoding, so the single frame it
    // writes is the one at that time. The output is one bare BGRA pixel of four bytes.
    auto text = test::runTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-ss", std::to_string(seconds),
                                         "-i", file.string(), "-frames:v", "1", "-vf", "scale=1:1", "-f", "rawvideo",
                                         "-pix_fmt", "bgra", "-"});
    // -1 stands for a failed run, outside the 0 to 255 of a real level.
    if (!text || text->size() < 4) return -1;
    // Byte 1 of BGRA is green. The cast keeps levels above 127 from turning negative where char is
    // signed.
    return uint8_t((*text)[1]);
}

class ThumbnailServiceTest : public ::testing::Test {
protected:
    // Stays null when ffmpeg is not found. at() dereferences it, so it may be used only once the
    // folder has been made.
    static inline std::unique_ptr<test::TemporaryFolder> fixtures;
    static fs::path at(const std::string& name) { return fixtures->path() / name; }

    static void SetUpTestSuite() {
        if (test::findTool("ffmpeg").empty()) return;
        // Reading a full-size movie under a sanitizer on a loaded machine can outlast the 10 s
        // bound on reads; the bound itself is tested with the reads.
        AVSync::setTimeout(120'000'000'000);
        fixtures = std::make_unique<test::TemporaryFolder>();
        // Pictures carry their time as their grey level: brighter as time passes.
        test::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=1920x1080:r=30000/1001:d=10", "-f", "lavfi", "-i",
                      "sine=frequency=440:sample_rate=48000:duration=10", "-vf",
                      "eq=brightness='min(t,2)/2.5':eval=frame", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                      "yuv420p", "-c:a", "aac", "-shortest", at("clip.mp4").string()});
        // Brightness climbs through the whole 1.2 s, so halfway (0.6 / 1.5 = 0.4) and one second
        // (about 0.67) can be told apart. There is no sound stream.
        test::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=320x180:r=60000/1001:d=1.2", "-vf",
                      "eq=brightness='t/1.5':eval=frame", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                      "yuv420p", at("short.mov").string()});
        // Stored landscape with a white block at its top-left corner, shown turned a quarter.
        test::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=1920x1080:r=60000/1001:d=0.5", "-vf",
                      "drawbox=x=0:y=0:w=480:h=270:color=white:t=fill", "-c:v", "libx264", "-preset", "ultrafast",
                      "-pix_fmt", "yuv420p", at("landscape.mp4").string()});
        // The stream is copied, not encoded again: the pixels stay stored as landscape and only
        // the rotation metadata differs.
        test::ffmpeg({"-i", at("landscape.mp4").string(), "-c", "copy", "-metadata:s:v:0", "rotate=90",
                      at("portrait.mp4").string()});
        // One channel here and six in the next file, so that sound is probed at both ends of the
        // usual layouts.
        test::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2.5", "-ac", "1",
                      at("mono.wav").string()});
        test::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1.5", "-af",
                      "aformat=channel_layouts=5.1", at("surround.wav").string()});
        test::ffmpeg({"-f", "lavfi", "-i", "color=c=blue:s=4000x3000", "-frames:v", "1", at("big.png").string()});
        // White on the left and black on the right, so a turn shows in the pixels and not just in
        // the swapped size.
        test::ffmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x32", "-vf",
                      "drawbox=x=0:y=0:w=32:h=32:color=white:t=fill", "-frames:v", "1", "-q:v", "2",
                      at("plain.jpg").string()});
        test::ffmpeg({"-f", "lavfi", "-i", "color=c=gray:s=20000x64", "-frames:v", "1", at("wide.jpg").string()});
        // Orientation 6 asks for a quarter turn clockwise when the picture is shown.
        writeBytes(at("oriented.jpg"), withExifOrientation(readBytes(at("plain.jpg")), 6));
        writeBytes(at("badexif.jpg"), withExifOrientation(readBytes(at("plain.jpg")), 6, true));
        auto png = readBytes(at("big.png"));
        // The first half keeps a valid PNG header with the full size, but the picture data breaks
        // off.
        writeBytes(at("cut.png"), {png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)});
        auto mp4 = readBytes(at("clip.mp4"));
        // ffmpeg writes an MP4's index after the media data unless told otherwise, so the first
        // half has lost it.
        writeBytes(at("cut.mp4"), {mp4.begin(), mp4.begin() + std::ptrdiff_t(mp4.size() / 2)});
        writeBytes(at("empty.wav"), {});
        writeBytes(at("corrupt.wav"), {'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k'});
        // Headers alone, claiming 60,000 × 60,000 pixels.
        writeBytes(at("huge.jpg"), {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0xEA, 0x60, 0xEA, 0x60, 1, 1, 0x11, 0, 0xFF, 0xD9});
        // Real JPEG bytes under a .txt name: the content is good and only the extension is wrong.
        auto header = readBytes(at("plain.jpg"));
        writeBytes(at("notes.txt"), header);
    }
    static void TearDownTestSuite() {
        fixtures.reset();
        AVSync::setTimeout(0);  // back to the default
    }

    // The tools are checked first, since the test bodies need the shared media. The service gets a
    // subfolder, which keeps the files that tests put beside it out of the thumbnail folder.
    void SetUp() override {
        REQUIRE_TOOL("ffmpeg");
        REQUIRE_TOOL("ffprobe");
        cache = std::make_unique<test::TemporaryFolder>();
        service = std::make_unique<ThumbnailService>(cache->path() / "Thumbnails");
    }

    // Declared before the service, and so destroyed after it: the folder outlives the object that
    // writes there.
    std::unique_ptr<test::TemporaryFolder> cache;
    std::unique_ptr<ThumbnailService> service;
};

// The names are fixed literals, so a change to the hash, to how a non-ASCII path is turned into
// bytes or to the hex format fails here. Such a change would also leave thumbnails already on disk
// unfound under their old names.
TEST(ThumbnailKey, IsDjb2OverPathAndWholeSeconds) {
    EXPECT_EQ(ThumbnailService::thumbnailFileName("/media/clip.mov", 1'700'000'000), "bf2bf426d7341def.jpg");
    EXPECT_EQ(ThumbnailService::thumbnailFileName("/x/Ünï.png", 0), "872c139b409d0359.jpg");
    EXPECT_EQ(ThumbnailService::thumbnailKey(""), 5381u);
}

TEST(ThumbnailService, DefaultFolderFollowsTheCachesFolder) {
    const char* old = std::getenv("XDG_CACHE_HOME");
    // Copied because setenv may invalidate the pointer from getenv; afterwards the pointer serves
    // only to tell whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("XDG_CACHE_HOME", "/somewhere/caches", 1);
    EXPECT_EQ(ThumbnailService::defaultCacheDirectory(), "/somewhere/caches/velmorant/Thumbnails");
    setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
    EXPECT_EQ(ThumbnailService::defaultCacheDirectory().filename(), "Thumbnails");
    EXPECT_NE(ThumbnailService::defaultCacheDirectory().string().find(".cache/velmorant"), std::string::npos);
    // The environment belongs to the whole process, so an unset variable must become unset again,
    // not empty.
    if (old) setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CACHE_HOME");
}

TEST_F(ThumbnailServiceTest, MovieMatchesFFprobeAndTakesItsThumbnailAtOneSecond) {
    const auto file = at("clip.mp4");
    auto probe = service->probeSync(file);
    ASSERT_TRUE(probe);
    const auto peer = test::ffprobe(file);
    EXPECT_EQ(probe->kind, MediaKind::video);
    EXPECT_NEAR(probe->duration, std::stod(peer["format"]["duration"].get<std::string>()), 1e-3);
    EXPECT_EQ(probe->width, 1920);
    EXPECT_EQ(probe->height, 1080);
    // The tolerance is tight enough to tell 30000/1001 (29.97003) from a rounded 29.97.
    EXPECT_NEAR(probe->frameRate, 30000.0 / 1001.0, 1e-6);
    EXPECT_TRUE(probe->hasAudio);
    EXPECT_EQ(probe->byteSize, int64_t(fs::file_size(file)));
    ASSERT_TRUE(probe->thumbnailURL);
    EXPECT_EQ(*probe->thumbnailURL, service->thumbnailURL(file));
    // The limit of 10,000 is far above the thumbnail's size, so the file is read back at the size
    // it was written.
    auto thumbnail = StillImage::decode(*probe->thumbnailURL, 10'000);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width(), 480);
    EXPECT_EQ(thumbnail->height(), 270);
    // The source's brightness is 0 at the start, 0.4 at one second and 0.8 from two seconds on.
    // The checks below therefore need both a match at one second and a clear distance from the
    // other two, which a constant picture would fail.
    const double level = average(*thumbnail, 0.25, 0.25, 0.75, 0.75);
    EXPECT_NEAR(level, ffmpegLevelAt(file, 1.0), 6);
    EXPECT_GT(std::fabs(level - ffmpegLevelAt(file, 5.0)), 30);
    EXPECT_GT(std::fabs(level - ffmpegLevelAt(file, 0.0)), 30);
}

TEST_F(ThumbnailServiceTest, ShortMovieTakesItsThumbnailHalfway) {
    const auto file = at("short.mov");
    auto probe = service->probeSync(file);
    ASSERT_TRUE(probe);
    EXPECT_NEAR(probe->frameRate, 60000.0 / 1001.0, 1e-6);
    EXPECT_NEAR(probe->duration, std::stod(test::ffprobe(file)["format"]["duration"].get<std::string>()), 1e-3);
    EXPECT_FALSE(probe->hasAudio);
    auto thumbnail = StillImage::decode(*probe->thumbnailURL, 10'000);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width(), 320);  // never enlarged
    const double level = average(*thumbnail, 0.25, 0.25, 0.75, 0.75);
    // Half of 1.2 s is 0.6 s. One second also lies inside this movie, so the next check rules out
    // the fixed position used for longer ones.
    EXPECT_NEAR(level, ffmpegLevelAt(file, 0.6), 6);
    EXPECT_GT(std::fabs(level - ffmpegLevelAt(file, 1.0)), 20);
}

TEST_F(ThumbnailServiceTest, PortraitMovieIsShownUpright) {
    const auto file = at("portrait.mp4");
    auto probe = service->probeSync(file);
    ASSERT_TRUE(probe);
    // The stored 1920 × 1080 is reported with its sides swapped, as the movie is shown.
    EXPECT_EQ(probe->width, 1080);
    EXPECT_EQ(probe->height, 1920);
    EXPECT_NEAR(probe->frameRate, 60000.0 / 1001.0, 1e-6);
    auto thumbnail = StillImage::decode(*probe->thumbnailURL, 10'000);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width(), 270);
    EXPECT_EQ(thumbnail->height(), 480);
    // The white block is in the same corner as in ffmpeg's own upright picture.
    auto peer = test::runTool("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-i", file.string(),
                                         "-frames:v", "1", "-vf", "scale=2:2", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
    ASSERT_TRUE(peer && peer->size() == 4);
    // Listed top left, top right, bottom left, bottom right, the order of the four bytes in
    // ffmpeg's 2 × 2 picture, so one index serves both. The block spans a quarter of each side, so
    // a patch of a fifth lies wholly inside it.
    const double corners[4] = {average(*thumbnail, 0, 0, 0.2, 0.2), average(*thumbnail, 0.8, 0, 1, 0.2),
                               average(*thumbnail, 0, 0.8, 0.2, 1), average(*thumbnail, 0.8, 0.8, 1, 1)};
    int bright = 0;
    for (int i = 0; i < 4; ++i) {
        if (uint8_t((*peer)[size_t(i)]) > uint8_t((*peer)[size_t(bright)])) bright = i;
    }
    for (int i = 0; i < 4; ++i) {
        if (i == bright) EXPECT_GT(corners[i], 200) << i;
        else EXPECT_LT(corners[i], 40) << i;
    }
    EXPECT_NE(bright, 0);  // turned: no longer the top-left corner
}

TEST_F(ThumbnailServiceTest, SoundFilesMatchFFprobeAndHaveNoThumbnail) {
    for (const char* name : {"mono.wav", "surround.wav"}) {
        auto probe = service->probeSync(at(name));
        ASSERT_TRUE(probe) << name;
        EXPECT_EQ(probe->kind, MediaKind::audio);
        EXPECT_NEAR(probe->duration, std::stod(test::ffprobe(at(name))["format"]["duration"].get<std::string>()), 1e-3);
        EXPECT_EQ(probe->width, 0);
        EXPECT_EQ(probe->height, 0);
        EXPECT_EQ(probe->frameRate, 0);
        EXPECT_TRUE(probe->hasAudio);
        EXPECT_FALSE(probe->thumbnailURL);
    }
    // Nothing at all may be written for sound, not even an empty picture; is_empty throws if the
    // folder does not exist.
    EXPECT_TRUE(fs::is_empty(service->cacheDirectory()));
}

TEST_F(ThumbnailServiceTest, StillsReportStoredSizeAndTheDefaultDuration) {
    auto probe = service->probeSync(at("big.png"));
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->kind, MediaKind::image);
    EXPECT_EQ(probe->duration, 10.0);
    const auto peer = test::ffprobe(at("big.png"))["streams"][0];
    EXPECT_EQ(probe->width, peer["width"].get<int64_t>());
    EXPECT_EQ(probe->height, peer["height"].get<int64_t>());
    EXPECT_EQ(probe->width, 4000);
    EXPECT_EQ(probe->height, 3000);
    EXPECT_EQ(probe->frameRate, 0);
    EXPECT_FALSE(probe->hasAudio);
    auto thumbnail = StillImage::decode(*probe->thumbnailURL, 10'000);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width(), 480);
    EXPECT_EQ(thumbnail->height(), 360);
    EXPECT_GT(average(*thumbnail, 0, 0, 1, 1, 0), 200);  // blue

    // A new default applies to later probes; the result already handed out keeps its 10 seconds.
    service->setDefaultImageDuration(5);
    EXPECT_EQ(service->probeSync(at("big.png"))->duration, 5.0);
    EXPECT_EQ(probe->duration, 10.0);
}

TEST_F(ThumbnailServiceTest, JpegOrientationIsAppliedToTheThumbnailOnly) {
    auto probe = service->probeSync(at("oriented.jpg"));
    ASSERT_TRUE(probe);
    const auto peer = test::ffprobe(at("oriented.jpg"))["streams"][0];
    // The probe gives the size as stored, 64 × 32, unlike a rotated movie, whose probe gives the
    // size as shown.
    EXPECT_EQ(probe->width, peer["width"].get<int64_t>());
    EXPECT_EQ(probe->width, 64);
    EXPECT_EQ(probe->height, 32);
    auto thumbnail = StillImage::decode(*probe->thumbnailURL, 10'000);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width(), 32);
    EXPECT_EQ(thumbnail->height(), 64);
    // The white left half, turned a quarter clockwise, is the top half.
    EXPECT_GT(average(*thumbnail, 0, 0.05, 1, 0.45), 200);
    // The measured rows, 3 to 27 above and 35 to 59 here, stay clear of the edge at row 32, where
    // scaling and JPEG compression blend white and black.
    EXPECT_LT(average(*thumbnail, 0, 0.55, 1, 0.95), 40);
}

TEST_F(ThumbnailServiceTest, HeicStill) {
    // Only this test needs the HEIF encoder, so it is required here and not in SetUp.
    REQUIRE_TOOL("heif-enc");
    test::ffmpeg({"-f", "lavfi", "-i", "color=c=white:s=640x400", "-vf", "drawbox=x=0:y=200:w=640:h=200:color=black:t=fill",
                  "-frames:v", "1", (cache->path() / "source.png").string()});
    const auto heic = cache->path() / "still.heic";
    ASSERT_TRUE(test::runTool("heif-enc", {"-q", "90", (cache->path() / "source.png").string(), "-o", heic.string()}));
    auto probe = service->probeSync(heic);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->kind, MediaKind::image);
    EXPECT_EQ(probe->width, 640);
    EXPECT_EQ(probe->height, 400);
    auto thumbnail = StillImage::decode(*probe->thumbnailURL, 10'000);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width(), 480);
    EXPECT_EQ(thumbnail->height(), 300);
    EXPECT_GT(average(*thumbnail, 0, 0, 1, 0.4), 200);
    EXPECT_LT(average(*thumbnail, 0, 0.6, 1, 1), 40);
}

TEST_F(ThumbnailServiceTest, AnUnchangedFileIsWrittenOnceAndATouchedOneAgain) {
    const auto file = cache->path() / "copy.png";
    // Works on a copy because the modification time is changed below, and the shared file must
    // stay as it is.
    fs::copy_file(at("big.png"), file);
    auto first = service->probeSync(file);
    ASSERT_TRUE(first && fs::exists(*first->thumbnailURL));
    struct stat before {};
    ::stat(first->thumbnailURL->c_str(), &before);
    auto second = service->probeSync(file);
    struct stat after {};
    ::stat(second->thumbnailURL->c_str(), &after);
    EXPECT_EQ(second->thumbnailURL, first->thumbnailURL);
    // A file swapped in by renaming would have another inode, and one rewritten in place would
    // keep the inode but change its time; the two checks together cover both.
    EXPECT_EQ(before.st_ino, after.st_ino);  // not replaced
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    // A new modification time: a new name, and a new file.
    struct utimbuf times {};
    // The name depends on whole seconds, so the time has to move by at least one. 100 seconds
    // before the thumbnail was written is well clear of the copy's own time.
    times.actime = times.modtime = before.st_mtim.tv_sec - 100;
    ASSERT_EQ(::utime(file.c_str(), &times), 0);
    auto touched = service->probeSync(file);
    ASSERT_TRUE(touched);
    EXPECT_NE(touched->thumbnailURL, first->thumbnailURL);
    EXPECT_TRUE(fs::exists(*touched->thumbnailURL));
    // A thumbnail file removed behind the service's back is made again.
    fs::remove(*touched->thumbnailURL);
    EXPECT_TRUE(service->probeSync(file));
    EXPECT_TRUE(fs::exists(*touched->thumbnailURL));
}

TEST_F(ThumbnailServiceTest, UnusableFilesGiveNoProbe) {
    // Each name fails for its own reason, from broken content to a wrong extension; absent.mov is
    // never created. badexif.jpg has the intact picture of plain.jpg, so a bad directory offset
    // alone makes a file unusable.
    const char* names[] = {"cut.mp4", "empty.wav", "corrupt.wav", "cut.png", "badexif.jpg", "huge.jpg", "notes.txt",
                           "absent.mov"};
    for (const char* name : names) EXPECT_FALSE(service->probeSync(at(name))) << name;
    // A file with a media extension but another kind's content.
    const auto disguised = cache->path() / "song.mp3";
    fs::copy_file(at("big.png"), disguised);
    EXPECT_FALSE(service->probeSync(disguised));
    // A PNG header claiming 60,000 × 60,000 (with a valid checksum) is refused, not allocated.
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                             0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60, 8, 6, 0, 0, 0, 0x80, 0xD2, 0x75, 0x42};
    writeBytes(cache->path() / "huge.png", png);
    EXPECT_FALSE(service->probeSync(cache->path() / "huge.png"));
    // Asking for only 480 pixels does not help: the decoder itself refuses the claimed size,
    // without the service in front of it.
    EXPECT_FALSE(StillImage::decode(cache->path() / "huge.png", 480));
    EXPECT_FALSE(StillImage::decode(at("huge.jpg"), 480));
}

TEST_F(ThumbnailServiceTest, AJpegWiderThanTheFullSizeLimitIsDecodedScaled) {
    auto picture = StillImage::decode(at("wide.jpg"), 480);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 480);
    // 64 × 480 / 20000 is 1.536, which has to come out as 2, not be cut to 1.
    EXPECT_EQ(picture->height(), 2);
}

// An empty optional means the structure is broken, while 1 means it is sound but names no
// orientation. In the last case the offset is 0xFFFFFFFE; adding the two bytes of the count in 32
// bits would give 0 and slip past a bounds check.
TEST(ExifOrientation, MalformedStructures) {
    EXPECT_EQ(exifOrientation(std::vector<uint8_t>{}), std::nullopt);
    EXPECT_EQ(exifOrientation(std::vector<uint8_t>{'X', 'X', 0, 42, 0, 0, 0, 8}), std::nullopt);
    EXPECT_EQ(exifOrientation(std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0}), std::nullopt);  // no directory
    // Two entries claimed, one present.
    EXPECT_EQ(exifOrientation(std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0, 2, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                                                   3, 0, 0, 0}),
              std::nullopt);
    // The data ends right after the entry, at 8 + 2 + 12 = 22 bytes, so the offset of a next
    // directory is not required.
    EXPECT_EQ(exifOrientation(std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                                                   3, 0, 0, 0}),
              3);
    EXPECT_EQ(exifOrientation(std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}), 1);
    // A directory offset near the 32-bit limit does not wrap.
    EXPECT_EQ(exifOrientation(std::vector<uint8_t>{'I', 'I', 42, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0}), std::nullopt);
}

}  // namespace
}  // namespace velmorant
