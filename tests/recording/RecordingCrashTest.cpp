// A recorder killed outright (SIGKILL) at random moments, in its first segment and in later
// ones: every session folder it leaves must reopen as an archive whose claimed frames all decode
// as themselves, having lost at most the fragment being written; and the same on a starved
// machine whose encoder drops pictures, where the holes must never be claimed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "recording/ArchivedRecording.h"
#include "recording/RecordingEngine.h"
#include "recording/support/ClaimCheck.h"
#include "recording/support/EncodedMedia.h"
#include "recording/support/FakeFrameEncoder.h"
#include "recording/support/SampleSeries.h"
#include "support/TestSupport.h"

using namespace velmorant;
namespace fs = std::filesystem;

namespace {

const FrameRate rate{1001, 30000};
const AudioFormat stereo32{48000, 2, 32};
constexpr double segmentSeconds = 3;  // 90 frames; a fragment is cut every 60 frames (2 s)
constexpr double speed = 12;          // times real time

/// Pictures the starved recorder's encoder drops: every seventh, and a burst across a fragment cut.
bool starvedDrop(int64_t f) { return f % 7 == 3 || (f >= 115 && f < 125); }

/// The child: records pictures and sound into `folder`, paced at `speed` times real time, and
/// reports on `progress` each frame number once the writer has written it. Starved, it records
/// beside one busy thread per core with an encoder that drops pictures, and reports each frame
/// number as soon as it was handed over. Never returns.
[[noreturn]] void recordUntilKilled(const fs::path& folder, int progress, bool starved) {
    const RecordingConfiguration configuration = test::recordingInto(folder, segmentSeconds);
    auto backend = std::make_shared<test::FakeFrameEncoder>();
    if (starved) backend->drops = starvedDrop;
    std::optional<test::BusyCores> load;
    if (starved) load.emplace();
    RecordingEngineOptions options;
    options.makeEncoder = [backend](const CaptureFormat& format, RecordingCodec codec) {
        return test::FakeFrameEncoder::make(backend, format, codec);
    };
    options.freeSpaceProbe = [](const fs::path&) { return std::optional<int64_t>(); };
    auto engine = RecordingEngine::create(configuration, std::move(options));

    RecordingSeries series;
    series.id = Uuid::random();
    series.format = CaptureFormat{64, 64, rate, ScanMode::progressive, CapturePixelFormat::yuv422_10bit,
                                  VideoColorspace::rec709};
    series.audio = stereo32;
    series.codec = RecordingCodec::proRes422;
    series.startDate = Date(std::chrono::seconds(1740857405));
    series.deviceName = "Test";
    series.inputName = "Input 1";
    engine->startSeries(series);

    test::ToneFeed feed(rate, stereo32);
    const auto period = std::chrono::duration<double>(rate.seconds(1) / speed);
    const auto begin = std::chrono::steady_clock::now();
    for (int64_t f = 0; f < 100'000; ++f) {
        std::this_thread::sleep_until(begin + std::chrono::duration_cast<std::chrono::steady_clock::duration>(f * period));
        TimedFrame frame;
        frame.frameIndex = f;
        engine->receiveFrame(frame);
        if (!starved)
            if (auto encoder = engine->encoder()) encoder->flush();
        engine->receiveAudio(feed.packet(f));
        for (int waited = 0; !starved && engine->statistics().writtenFrames <= f; ++waited) {
            if (waited > 100'000) ::_exit(3);  // 10 s
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (::write(progress, &f, sizeof f) != sizeof f) ::_exit(4);
    }
    ::_exit(0);
}

struct Killed {
    int64_t lastWritten = -1;  // the last frame the writer had written before the kill
    bool endedEarly = false;
    int status = 0;  // as waitpid reports it
};

/// Forks a recorder into `folder`, kills it once it has written `killAfter` and `delayMicros` more
/// microseconds have passed, and reaps it.
Killed recordAndKill(const fs::path& folder, int64_t killAfter, int delayMicros, bool starved) {
    Killed out;
    int fds[2];
    if (::pipe(fds) != 0) {
        out.endedEarly = true;
        return out;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        recordUntilKilled(folder, fds[1], starved);
    }
    ::close(fds[1]);
    int64_t frame;
    auto next = [&] { return ::read(fds[0], &frame, sizeof frame) == ssize_t(sizeof frame); };
    while (out.lastWritten < killAfter) {
        if (!next()) {
            out.endedEarly = true;
            break;
        }
        out.lastWritten = frame;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &out.status, 0);
    while (next()) out.lastWritten = frame;  // reported before it died
    ::close(fds[0]);
    return out;
}

}  // namespace

TEST(RecordingCrash, EverySessionKilledMidRecordingReopensWithFramesThatDecode) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(fmt::format("seed {}", seed));
    std::mt19937 random(seed);
    const int64_t perSegment = rate.frames(segmentSeconds);
    const int64_t perFragment = rate.frames(2.0);
    for (const bool starved : {false, true}) {
        SCOPED_TRACE(starved ? "starved, with dropped pictures" : "unloaded");
        std::vector<double> lostSeconds;
        int reopened = 0;
        int64_t claimedFrames = 0, missingFrames = 0;
        for (int kill = 0; kill < 6; ++kill) {
            // Three kills in the first segment once its first fragment is on the drive, three later.
            const int64_t killAfter = kill < 3
                                          ? std::uniform_int_distribution<int64_t>(perFragment, perSegment - 1)(random)
                                          : std::uniform_int_distribution<int64_t>(perSegment, 3 * perSegment)(random);
            const int delay = std::uniform_int_distribution<int>(0, 3000)(random);
            SCOPED_TRACE(fmt::format("killed after frame {} + {} µs", killAfter, delay));
            test::TemporaryFolder root;
            const fs::path folder = root.path() / "Session";
            auto killed = recordAndKill(folder, killAfter, delay, starved);
            ASSERT_FALSE(killed.endedEarly)
                << "the recorder ended before it was killed: "
                << (WIFEXITED(killed.status) ? fmt::format("exit code {}", WEXITSTATUS(killed.status))
                                             : fmt::format("signal {}", WTERMSIG(killed.status)));

            std::unique_ptr<ArchivedRecording> archive;
            try {
                archive = std::make_unique<ArchivedRecording>(folder);
            } catch (const std::exception& error) {
                // Starved, the first fragment may not have reached the drive before the kill.
                if (!starved) ADD_FAILURE() << "does not reopen: " << error.what();
                continue;
            }
            const auto& index = archive->segmentIndex();
            ASSERT_TRUE(index.oldestFrame());
            // Every frame claimed decodes, as the picture made for that frame; nothing else is.
            const auto report =
                test::checkClaims(index, test::decodedFrameNumbersMod25, [](int64_t f) { return int(f % 25); });
            for (const auto& problem : report.problems) ADD_FAILURE() << problem;
            ++reopened;
            claimedFrames += report.claimed;
            missingFrames += report.missing;
            for (int64_t f = *index.oldestFrame(); f <= *index.newestFrame(); ++f)
                if (starved && starvedDrop(f)) EXPECT_FALSE(index.holds(f)) << "dropped frame " << f << " is claimed";
            if (starved) continue;
            EXPECT_EQ(*index.oldestFrame(), 0);
            EXPECT_EQ(report.claimed, *index.newestFrame() + 1);  // no holes
            const int64_t lost = killed.lastWritten - *index.newestFrame();
            EXPECT_LE(lost, perFragment) << "more than the fragment being written was lost";
            lostSeconds.push_back(rate.seconds(lost));
        }
        if (starved) {
            EXPECT_GT(reopened, 0);
            std::printf("[ crash    ] starved: %d of 6 killed sessions reopened; %lld frames claimed, %lld listed missing\n",
                        reopened, (long long)claimedFrames, (long long)missingFrames);
            continue;
        }
        std::string figures;
        for (double s : lostSeconds) figures += fmt::format(" {:.2f}", s);
        std::printf("[ crash    ] %zu of 6 killed sessions reopened; seconds lost:%s\n", lostSeconds.size(),
                    figures.c_str());
    }
}
