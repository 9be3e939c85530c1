/*
 * Checks the recording setup snapshot in two parts. The first tests compare the status line and
 * its helpers with exact text, from hand-filled values. The RecordingSetupRun tests then call the
 * run on a test model, with hooks that record waits, error lines and the exit code, and read the
 * written image and text file back from a scratch folder. The run has two ways to report a code:
 * it returns one at once when it can't begin, and otherwise hands it to the hooks at its end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include <QImageReader>

#include "SnapshotTestSupport.h"
#include "snapshot/SnapshotRecordingSetup.h"
#include "snapshot/model/SnapshotStatusText.h"

namespace velmorant::test {
namespace {

using namespace SnapshotComposite;

// Binary mode keeps the bytes as they were written, line ends included. A file that can't be
// opened reads as an empty string, so a missing status file shows up as a failed comparison.
std::string readText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

RecordingDrive drive(std::string name, int64_t freeBytes) {
    RecordingDrive result;
    // Has to come before the move on the next line, which leaves `name` with unspecified content.
    result.url = "/media/" + name;
    result.name = std::move(name);
    result.freeBytes = freeBytes;
    return result;
}

TEST(RecordingSetupStatusLine, WithoutEstimateOrDrives) {
    RecordingSetupStatus status;
    status.recordingRoot = "/home/op/Videos/Ombrel Recordings (Dev)";
    // Without an estimate the three values that come from it still appear, as nil, nil and -1. The
    // root is printed without quotes although it holds spaces.
    EXPECT_EQ(RecordingSetupStatus::line(status),
              "capture=NOT CAPTURING estimate=nil detail=nil reclaimable=-1 root=/home/op/Videos/Ombrel Recordings "
              "(Dev) drives=[]\n");
}

TEST(RecordingSetupStatusLine, WithEstimateAndDrives) {
    RecordingSetupStatus status;
    status.captureState = CaptureState::capturing();
    RecordingEstimate estimate;
    // Sizes use decimal units: 512,300,000,000 bytes print as 512 GB, while the 2,400,000,000 of
    // the second drive below keep their fraction and print as 2.4 GB.
    estimate.inputs.freeBytes = 512'300'000'000;
    estimate.inputs.minimumFreeBytes = 10'000'000'000;
    estimate.inputs.bytesPerSecond = 0;  // no data rate yet: no time-left figure
    // Goes into the line as it is, which keeps it apart from the -1 that is printed when there is
    // no estimate.
    estimate.inputs.reclaimableBytes = -3;
    status.estimate = estimate;
    status.driveName = "Data";
    status.codec = RecordingCodec::proRes422;
    status.recordingRoot = "/r";
    status.drives = {drive("Data", 512'300'000'000), drive("Boot", 2'400'000'000)};
    EXPECT_EQ(RecordingSetupStatus::line(status),
              "capture=CAPTURING estimate=Records without filling the drive detail=Data \u00B7 512 GB free \u00B7 10 "
              "GB kept free \u00B7 ProRes 422 uses about 0 bytes per hour reclaimable=-3 root=/r drives=[\"Data "
              "\u2014 512 GB free\", \"Boot \u2014 2.4 GB free\"]\n");
}

TEST(RecordingSetupStatusLine, CaptureWordsAndQuoting) {
    EXPECT_EQ(SnapshotText::captureWord(CaptureState::idle()), "NOT CAPTURING");
    EXPECT_EQ(SnapshotText::captureWord(CaptureState::starting()), "STARTING");
    EXPECT_EQ(SnapshotText::captureWord(CaptureState::capturing()), "CAPTURING");
    EXPECT_EQ(SnapshotText::captureWord(CaptureState::reconnecting()), "RECONNECTING");
    EXPECT_EQ(SnapshotText::captureWord(CaptureState::error("No signal")), "ERROR");

    // Zero and 999 both print in plain bytes. Inside the list the quotes and the backslash of the
    // names each get a backslash in front.
    EXPECT_EQ(RecordingSetupStatus::driveList({drive("Say \"hi\"", 0), drive("C:\\", 999)}),
              "[\"Say \\\"hi\\\" \u2014 0 bytes free\", \"C:\\\\ \u2014 999 bytes free\"]");
    // Newline and tab have short escapes; the control character 0x01 has none here and takes the
    // four-digit form.
    EXPECT_EQ(RecordingSetupStatus::quoted("a\nb\tc\x01"), "\"a\\nb\\tc\\u0001\"");
}

// googletest builds a new fixture object for each test, so the model, the recorded hooks and the
// folder start fresh and no test sees the files or calls of another.
class RecordingSetupRun : public ::testing::Test {
protected:
    RecordingSetupSnapshot::Environment environment(std::vector<RecordingDrive> drives = {}) {
        RecordingSetupSnapshot::Environment result;
        result.hooks = run.hooks();
        // The list is captured by value because the function is called during the run, after the
        // parameter of environment() is gone.
        result.drives = [drives] { return drives; };
        return result;
    }

    SnapshotModel model;
    RecordedRun run;
    TemporaryFolder folder;
};

TEST_F(RecordingSetupRun, WritesImageAndStatusLineThenStopsAndEnds) {
    const auto png = folder.path() / "r.png";
    const int returned = DebugSnapshot::runRecordingSetupSnapshot(
        *model.state, {"velmorant", "--snapshot", png.string(), "--recording-ui"},
        environment({drive("Data", 512'300'000'000)}));
    // The returned value says that the run was begun, not how it ended. The result is the exit
    // code that the hooks recorded.
    EXPECT_EQ(returned, stillRunning);
    EXPECT_EQ(run.waits, (std::vector<double>{4, 1}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.errorLines.empty());
    EXPECT_EQ(model.services->count("stopCapture"), 1u);

    const QImage image = QImageReader(QString::fromStdString(png.string())).read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1440);
    // The height has a lower bound instead of an exact value, so a change in the layout's height
    // doesn't fail the test.
    EXPECT_GT(image.height(), 200);
    // The default appearance is dark.
    EXPECT_EQ(rgbAt(image, 0, 0), 0x1E1E1Eu);
    // The last column at half height must show bare canvas as well, so the background has to reach
    // the far edge and not just the first corner.
    EXPECT_EQ(rgbAt(image, 1439, image.height() / 2), 0x1E1E1Eu);

    const std::string line = readText(png.string() + ".txt");
    // A position of 0 means that the line starts with this text. The check stops at `root=` and
    // the next one resumes at `drives=`, which leaves the path of the recording folder open.
    EXPECT_EQ(line.rfind("capture=NOT CAPTURING estimate=nil detail=nil reclaimable=-1 root=", 0), 0u) << line;
    EXPECT_NE(line.find(" drives=[\"Data \u2014 512 GB free\"]\n"), std::string::npos) << line;
}

TEST_F(RecordingSetupRun, LightAppearanceGivesTheLightCanvas) {
    model.state->settings().appearance.set(AppearanceMode::light);
    const auto png = folder.path() / "light.png";
    DebugSnapshot::runRecordingSetupSnapshot(*model.state, {"v", "--recording-ui", "--snapshot", png.string()},
                                             environment());
    const QImage image = QImageReader(QString::fromStdString(png.string())).read();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(rgbAt(image, 0, 0), 0xECECECu);
    // The opposite corner shows that the light canvas fills the image down to its last pixel.
    EXPECT_EQ(rgbAt(image, 1439, image.height() - 1), 0xECECECu);
}

TEST_F(RecordingSetupRun, StartSelectsTheTestInputAndWaitsLonger) {
    const auto png = folder.path() / "s.png";
    DebugSnapshot::runRecordingSetupSnapshot(*model.state, {"v", "--snapshot", png.string(), "--start"},
                                             environment());
    // With --start the first wait is 6 seconds where the plain run has 4; the closing second stays
    // the same.
    EXPECT_EQ(run.waits, (std::vector<double>{6, 1}));
    const auto& calls = model.services->calls();
    const auto started = std::find_if(calls.begin(), calls.end(),
                                      [](const std::string& call) { return call.rfind("startCapture", 0) == 0; });
    // An assertion rather than an expectation, because the next line dereferences the iterator.
    ASSERT_NE(started, calls.end());
    EXPECT_NE(started->find("mock"), std::string::npos) << *started;
    const auto stopped = std::find(calls.begin(), calls.end(), "stopCapture()");
    EXPECT_GT(stopped, started);
    ASSERT_TRUE(model.state->settings().selectedDeviceID().has_value());
    EXPECT_EQ(model.state->settings().selectedDeviceID()->manufacturer, CaptureManufacturer::mock);
}

TEST_F(RecordingSetupRun, OutputPathLastEndsAtOnceWithOne) {
    // --snapshot is the last argument and so has no path after it. The code comes back as the
    // return value, before a wait, an engine call or the exit hook, even though --start is given.
    const int code = DebugSnapshot::runRecordingSetupSnapshot(*model.state, {"v", "--recording-ui", "--start", "--snapshot"},
                                                              environment());
    EXPECT_EQ(code, noOutputPathExitCode);
    EXPECT_TRUE(run.waits.empty());
    EXPECT_FALSE(run.exitCode.has_value());
    EXPECT_TRUE(model.services->calls().empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(RecordingSetupRun, MissingOutputFolderEndsWithTwoAndOneLinePerFailedWrite) {
    // The folder "missing" is never created, so the image and the text file both fail. The second
    // write is tried even after the first has failed, which is why two error lines are expected.
    const auto png = folder.path() / "missing" / "r.png";
    DebugSnapshot::runRecordingSetupSnapshot(*model.state, {"v", "--snapshot", png.string()}, environment());
    EXPECT_EQ(run.exitCode, writeFailedExitCode);
    ASSERT_EQ(run.errorLines.size(), 2u);
    EXPECT_NE(run.errorLines[0].find("image"), std::string::npos);
    EXPECT_NE(run.errorLines[1].find("r.png.txt"), std::string::npos);
    // The run must not create the missing folder on the way either.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    // Recording is still stopped before the end.
    EXPECT_EQ(model.services->count("stopCapture"), 1u);
}

TEST_F(RecordingSetupRun, WithoutServicesNothingIsStopped) {
    // With no services there is nothing to send stopCapture to, yet the run must still write its
    // image and end with 0.
    model.state->services.set(nullptr);
    const auto png = folder.path() / "n.png";
    DebugSnapshot::runRecordingSetupSnapshot(*model.state, {"v", "--snapshot", png.string()}, environment());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(png));
}

}  // namespace
}  // namespace velmorant::test
