// The test movie as another program reads it: ffprobe's stream figures and ffmpeg's decoded
// pictures; and that a failed write leaves nothing behind.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <QColor>

#include "SnapshotMediaFixture.h"
#include "snapshot/model/SnapshotPalette.h"
#include "snapshot/model/TestMovie.h"
#include "support/TestSupport.h"

namespace velmorant::test {
namespace {

using namespace DebugSnapshot;

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

class TestMovieTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!TestMovie::encoderAvailable()) return;
        folder_ = new TemporaryFolder;
        movie_ = folder_->path() / "Opening Titles.mov";
        std::string error;
        written_ = writeTestMovie(movie_, &error);
        if (!written_) std::cerr << "the test movie was not written: " << error << '\n';
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override {
        if (!TestMovie::encoderAvailable()) GTEST_SKIP() << "this FFmpeg has no libx264";
        ASSERT_TRUE(written_);
    }

    static inline TemporaryFolder* folder_ = nullptr;
    static inline std::filesystem::path movie_;
    static inline bool written_ = false;
};

TEST_F(TestMovieTest, ReadsBackAsSixSecondsOfH264At720p30) {
    const std::string figures = commandOutput(
        "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
        "stream=codec_name,width,height,r_frame_rate,nb_read_frames:format=duration,format_name -of default=nw=1 " +
        quoted(movie_));
    for (const char* expected : {"codec_name=h264", "width=1280", "height=720", "r_frame_rate=30/1",
                                 "nb_read_frames=180", "duration=6.000000", "format_name=mov,mp4"})
        EXPECT_NE(figures.find(expected), std::string::npos) << expected << " in\n" << figures;
    EXPECT_EQ(filesIn(folder_->path()), std::vector<std::string>{"Opening Titles.mov"});
}

TEST_F(TestMovieTest, EachSecondHasItsColourAndTheSquareCrossesOnceASecond) {
    // Frames 0, 29, 30 and 179, decoded to RGB one after the other.
    const auto raw = folder_->path() / "frames.rgb";
    commandOutput("ffmpeg -v error -nostdin -y -i " + quoted(movie_) +
                  " -vf \"select='eq(n,0)+eq(n,29)+eq(n,30)+eq(n,179)'\" -vsync 0 -f rawvideo -pix_fmt rgb24 " +
                  quoted(raw) + " 2>&1");
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t frameBytes = size_t(TestMovie::width) * TestMovie::height * 3;
    ASSERT_EQ(bytes.size(), 4 * frameBytes);

    auto pixel = [&](int frame, int x, int y) {
        const size_t at = frame * frameBytes + (size_t(y) * TestMovie::width + x) * 3;
        return QColor(uint8_t(bytes[at]), uint8_t(bytes[at + 1]), uint8_t(bytes[at + 2]));
    };
    // The encoder's YUV round trip moves a flat colour by a few steps at most.
    auto near = [](const QColor& seen, QRgb expected) {
        const QColor want = QColor::fromRgb(expected);
        return std::abs(seen.red() - want.red()) <= 12 && std::abs(seen.green() - want.green()) <= 12 &&
               std::abs(seen.blue() - want.blue()) <= 12;
    };
    const QRgb white = qRgb(255, 255, 255);
    struct Probe {
        int frame;  // index among the four decoded frames
        int x, y;
        QRgb colour;
    };
    const Probe probes[] = {
        {0, 640, 100, SnapshotPalette::teal},  {0, 20, 360, white},  {0, 80, 360, SnapshotPalette::teal},
        {1, 640, 100, SnapshotPalette::teal},  {1, 1257, 360, white}, {1, 1215, 360, SnapshotPalette::teal},
        {1, 20, 360, SnapshotPalette::teal},   {2, 640, 100, SnapshotPalette::blue}, {2, 20, 360, white},
        {3, 640, 100, SnapshotPalette::green}, {3, 1257, 360, white}, {3, 640, 700, SnapshotPalette::green},
    };
    for (const Probe& probe : probes) {
        const QColor seen = pixel(probe.frame, probe.x, probe.y);
        EXPECT_TRUE(near(seen, probe.colour)) << "frame " << probe.frame << " at " << probe.x << "," << probe.y
                                              << ": " << seen.name().toStdString();
    }
}

TEST(TestMovieFrames, ColoursFollowTheSecondsAndTheSquareItsFrame) {
    EXPECT_EQ(TestMovie::colourOfFrame(0), SnapshotPalette::teal);
    EXPECT_EQ(TestMovie::colourOfFrame(29), SnapshotPalette::teal);
    EXPECT_EQ(TestMovie::colourOfFrame(30), SnapshotPalette::blue);
    EXPECT_EQ(TestMovie::colourOfFrame(179), SnapshotPalette::green);
    EXPECT_DOUBLE_EQ(TestMovie::squareLeft(0), 0);
    EXPECT_NEAR(TestMovie::squareLeft(29), 1237.33, 0.01);
    EXPECT_DOUBLE_EQ(TestMovie::squareLeft(30), 0);
    EXPECT_LE(TestMovie::squareLeft(179) + TestMovie::squareSize, TestMovie::width);
}

TEST(TestMovieFailure, LeavesNoFileWhenTheMovieCannotBePutInPlace) {
    if (!TestMovie::encoderAvailable()) GTEST_SKIP() << "this FFmpeg has no libx264";
    TemporaryFolder folder;
    // A folder with something in it where the movie should go: the finished movie cannot be
    // renamed over it, so the write fails after all frames were encoded.
    const auto blocked = folder.path() / "Opening Titles.mov";
    std::filesystem::create_directories(blocked / "inside");
    std::string error;
    EXPECT_FALSE(writeTestMovie(blocked, &error));
    EXPECT_NE(error.find("rename"), std::string::npos) << error;
    EXPECT_EQ(filesIn(folder.path()), std::vector<std::string>{"Opening Titles.mov"});

    EXPECT_FALSE(writeTestMovie(folder.path() / "absent" / "Opening Titles.mov", &error));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "absent"));
}

}  // namespace
}  // namespace velmorant::test
