// How much disk a delay's recording buffer takes and whether it fits, with its texts.
#include <gtest/gtest.h>

#include <limits>

#include "app/DelayDiskEstimate.h"

namespace velmorant {
namespace {

// Amounts below 10 of a unit keep one decimal, dropped when it is zero, and larger ones show whole
// numbers. 1,250,000 is exactly 1.25 MB and must give 1.3, where rounding halves to even would
// give 1.2.
TEST(DelayDiskEstimate, ShortBytesRoundsHalvesAwayAndStepsUpAtAThousand) {
    // The unit is settled after rounding: 999,940 bytes would read 1000 KB, so it becomes 1 MB,
    // while 999,400 stays at 999 KB. TB is the last step, so 1000 TB and 2000 TB are not carried
    // further.
    const std::pair<int64_t, const char*> table[] = {
        {0, "0 bytes"},          {-5, "0 bytes"},         {999, "999 bytes"},      {1000, "1 KB"},
        {1'250'000, "1.3 MB"},   {1'350'000, "1.4 MB"},   {12'345'678'901, "12 GB"}, {999'960, "1 MB"},
        {999'940, "1 MB"},       {999'400, "999 KB"},     {9'960, "10 KB"},        {9'940, "9.9 KB"},
        {2'000'000'000'000'000, "2000 TB"},
        {999'999'999'999'999, "1000 TB"},
    };
    for (const auto& [bytes, text] : table) EXPECT_EQ(DelayDiskEstimate::shortBytes(bytes), text) << bytes;
}

// A finite value too large is held at 9e15, but infinity counts as no usable number and gives 0,
// like NaN and negatives. Fractions are cut off, not rounded: 12.9 gives 12.
TEST(DelayDiskEstimate, WholeBytesSaturates) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, int64_t> table[] = {
        {0, 0}, {-3, 0}, {std::nan(""), 0}, {inf, 0}, {-inf, 0}, {12.9, 12}, {9e18, 9'000'000'000'000'000},
        {1e300, 9'000'000'000'000'000},
    };
    for (const auto& [bytes, whole] : table) EXPECT_EQ(DelayDiskEstimate::wholeBytes(bytes), whole) << bytes;
}

// 1080p59.94 recorded in ProRes 422, delay on, a 3,600 s buffer.
DelayDiskEstimate::Input recording() {
    DelayDiskEstimate::Input in;
    in.delaySeconds = 30;
    in.format.width = 1920;
    in.format.height = 1080;
    in.format.frameRate = FrameRate{1001, 60000};
    in.codec = RecordingCodec::proRes422;
    in.bufferDurationSeconds = 3600;
    in.programDelayEnabled = true;
    in.minimumFreeSpaceGB = 10;
    in.disk.volumeName = "Show Drive";
    // Ample room, so a test that expects a shortage has to lower this itself or ask for an
    // enormous buffer.
    in.disk.freeBytes = 2'000'000'000'000;
    return in;
}

TEST(DelayDiskEstimate, HeldFootageIsAlreadyWrittenButStillCounted) {
    DelayDiskEstimate::Input in = recording();
    in.isRecording = true;
    in.measuredBytesPerSecond = 1'000'000;
    in.bufferHeldSeconds = 1000;
    // 2,600 s still to write at 1 MB/s and a 10 GB reserve: exactly enough.
    in.disk.freeBytes = 10'000'000'000 + 2'600'000'000;
    DelayDiskEstimate estimate = DelayDiskEstimate::estimate(in);
    // The need covers the whole buffer, 3,600 s at 1 MB/s, although the 1,000 s already held are
    // left out when checking the fit.
    EXPECT_EQ(estimate.bytesNeeded, 3'600'000'000);
    EXPECT_TRUE(estimate.fits);
    EXPECT_FALSE(estimate.warning);
    // The 12.6 GB free passes through the same short form and reads as 13 GB.
    EXPECT_EQ(estimate.summary, "Holds about 3.6 GB of ProRes 422 on Show Drive \u00b7 13 GB free.");
    // The limit is inclusive, so a single byte less must tip the result.
    in.disk.freeBytes -= 1;
    EXPECT_FALSE(DelayDiskEstimate::estimate(in).fits);

    // The measured rate stands only while recording; the held footage too.
    in.isRecording = false;
    // With recording off, the need comes from the codec and format instead, over the same 3,600 s.
    estimate = DelayDiskEstimate::estimate(in);
    EXPECT_EQ(estimate.bytesNeeded, 3600 * estimatedBytesPerSecond(RecordingCodec::proRes422, in.format));
}

TEST(DelayDiskEstimate, TheDelayForcesItsBufferWhenTheDelayIsOn) {
    DelayDiskEstimate::Input in = recording();
    in.measuredBytesPerSecond = 1'000'000;
    in.isRecording = true;
    in.bufferDurationSeconds = 1800;
    in.delaySeconds = 1700;
    // At 1 MB/s the need shows the seconds counted: 3,600 with the delay on, although 1,800 s were
    // set, and the plain 1,800 once it is off.
    EXPECT_EQ(DelayDiskEstimate::estimate(in).bytesNeeded, 3'600'000'000);
    in.programDelayEnabled = false;
    EXPECT_EQ(DelayDiskEstimate::estimate(in).bytesNeeded, 1'800'000'000);
}

TEST(DelayDiskEstimate, AShortageNamesTheDriveAndAdvises) {
    struct Case {
        const char* name;
        RecordingCodec codec;
        std::string volume;
        std::string summaryDrive;
        std::string advice;
    };
    // An em dash and an empty volume name both count as unnamed. Proxy cannot be advised to
    // someone already using it, so that case suggests a shorter delay.
    const Case cases[] = {
        {"ProRes 422 on an unnamed drive", RecordingCodec::proRes422, "\u2014", "the recording drive",
         "Free up space or choose ProRes 422 Proxy in Settings \u203a Recording."},
        {"already Proxy", RecordingCodec::proRes422Proxy, "", "the recording drive",
         "Free up space or choose a shorter delay."},
        {"HQ on a named drive", RecordingCodec::proRes422HQ, "Show Drive", "Show Drive",
         "Free up space or choose ProRes 422 Proxy in Settings \u203a Recording."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DelayDiskEstimate::Input in = recording();
        in.codec = c.codec;
        in.disk.volumeName = c.volume;
        in.disk.freeBytes = 5'000'000'000;  // below the reserve
        const DelayDiskEstimate estimate = DelayDiskEstimate::estimate(in);
        EXPECT_FALSE(estimate.fits);
        const std::string codec(label(c.codec));
        // The size differs with each codec, so the expected text is built from the estimate's own
        // figure and only the wording around it is fixed here.
        EXPECT_EQ(estimate.summary, "Holds about " + DelayDiskEstimate::shortBytes(estimate.bytesNeeded) + " of " +
                                        codec + " on " + c.summaryDrive + " \u00b7 5 GB free.");
        EXPECT_EQ(estimate.warning, "Not enough free space for a 30 s delay at " + codec + ". " + c.advice);
    }
}

TEST(DelayDiskEstimate, NonsenseInputsGiveZeroesNotOverflow) {
    DelayDiskEstimate::Input in = recording();
    in.isRecording = true;
    in.measuredBytesPerSecond = 1e10;
    in.bufferDurationSeconds = 1e12;
    in.programDelayEnabled = false;
    // 1e10 bytes per second for 1e12 s is 1e22, far past what an int64_t holds, so the result
    // stops at the cap.
    EXPECT_EQ(DelayDiskEstimate::estimate(in).bytesNeeded, 9'000'000'000'000'000);
    EXPECT_FALSE(DelayDiskEstimate::estimate(in).fits);
    in.measuredBytesPerSecond = std::numeric_limits<double>::infinity();
    EXPECT_EQ(DelayDiskEstimate::estimate(in).bytesNeeded, 0);
    in.measuredBytesPerSecond = 0;
    in.bufferDurationSeconds = -5;
    const DelayDiskEstimate estimate = DelayDiskEstimate::estimate(in);
    EXPECT_EQ(estimate.bytesNeeded, 0);
    EXPECT_TRUE(estimate.fits);
    in.bufferDurationSeconds = std::nan("");
    // A NaN reserve takes part in the fit alone; what is checked here is that the need stays 0 for
    // a NaN duration.
    in.minimumFreeSpaceGB = std::nan("");
    EXPECT_EQ(DelayDiskEstimate::estimate(in).bytesNeeded, 0);
}

}  // namespace
}  // namespace velmorant
