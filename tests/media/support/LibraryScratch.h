/*
 * Keeps two lifetimes apart: the media files are made once for a suite, while folders,
 * environment, executor and library belong to one test. SetUp redirects the environment before any
 * library exists, and open() then builds one on the shared thumbnail service, the manual executor
 * and an image cache that loads nothing. Background work reaches the test only through settle(),
 * so a test decides when results and announcements arrive. TearDown stops the library before it
 * puts the environment back.
 */
#pragma once
// A scratch home for media library tests: HOME and the XDG folders point into a temporary
// tree, media fixtures made once with ffmpeg (29.97 and 59.94 movies, a still, a tone), a
// manual main executor and a library whose announcements are counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "base/HostTime.h"
#include "base/MainExecutor.h"
#include "media/MediaLibrary.h"
#include "media/ThumbnailImageCache.h"
#include "MediaTools.h"
#include "support/TestSupport.h"

namespace velmorant::test {

/// A clock that moves on by `step` every time it is read.
class SteppingClock final : public HostClock {
public:
    explicit SteppingClock(int64_t step) : step_(step) {}
    // Returns the time before the step: with a step of 5 the first two readings are 1,000,000,000
    // and 1,000,000,005. The atomic lets several threads read the clock without two of them
    // getting the same step.
    int64_t now() const override { return now_.fetch_add(step_); }
    // Ignores the deadline and waits at most a millisecond of real time, so a caller that loops
    // reads now() again, and each reading brings the deadline nearer.
    void waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, int64_t) override {
        cv.wait_for(lock, std::chrono::milliseconds(1));
    }

private:
    int64_t step_;
    mutable std::atomic<int64_t> now_{1'000'000'000};
};

class LibraryScratch : public ::testing::Test {
protected:
    // Null when ffmpeg is not found, so fixture() must not be called then.
    static inline std::unique_ptr<TemporaryFolder> fixtures;

    /// movie2997.mov (0.5 s), movie5994.mp4 (1 s, with sound), still.png, tone.wav (1 s).
    static std::filesystem::path fixture(const std::string& name) { return fixtures->path() / name; }

    static void SetUpTestSuite() {
        if (findTool("ffmpeg").empty()) return;
        fixtures = std::make_unique<TemporaryFolder>();
        ffmpeg({"-f", "lavfi", "-i", "testsrc=s=64x36:r=30000/1001:d=0.5", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p", fixture("movie2997.mov").string()});
        ffmpeg({"-f", "lavfi", "-i", "testsrc=s=64x36:r=60000/1001:d=1", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=1", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", fixture("movie5994.mp4").string()});
        ffmpeg({"-f", "lavfi", "-i", "color=c=blue:s=32x24", "-frames:v", "1", fixture("still.png").string()});
        ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", fixture("tone.wav").string()});
    }
    static void TearDownTestSuite() { fixtures.reset(); }

    void SetUp() override {
        REQUIRE_TOOL("ffmpeg");
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            const char* value = std::getenv(name);
            // Saved before anything is overwritten; an empty optional records a variable that was
            // not set, as distinct from one set to an empty string.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("HOME", (scratch_.path() / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (scratch_.path() / "home/.local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (scratch_.path() / "home/.cache").c_str(), 1);
        std::filesystem::create_directories(media());
        thumbnails_ = std::make_shared<ThumbnailService>(scratch_.path() / "thumbs");
    }

    // googletest calls this even after SetUp has skipped, when there is no library and nothing
    // saved. The library is shut down while the change handler, which captures this fixture, is
    // still connected to a live object.
    void TearDown() override {
        if (library_) library_->shutdown();
        changes_.disconnect();
        library_.reset();
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
    }

    std::filesystem::path dataFolder() const { return scratch_.path() / "home/.local/share/velmorant"; }
    std::filesystem::path libraryFile() const { return dataFolder() / "media-library.json"; }
    std::filesystem::path media() const { return scratch_.path() / "media"; }

    /// A copy of a fixture at `at` (folders made as needed).
    static std::filesystem::path place(const std::string& fixtureName, const std::filesystem::path& at) {
        std::filesystem::create_directories(at.parent_path());
        // Overwriting lets a test put another fixture at a path already in use; without the option
        // copy_file would fail there.
        std::filesystem::copy_file(fixture(fixtureName), at, std::filesystem::copy_options::overwrite_existing);
        return at;
    }

    static void writeText(const std::filesystem::path& at, const std::string& text) {
        std::filesystem::create_directories(at.parent_path());
        // The temporary stream closes at the end of the statement, so the text is in the file when
        // this returns.
        std::ofstream(at, std::ios::binary) << text;
    }

    static std::string readText(const std::filesystem::path& at) {
        std::ifstream in(at, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // A second call acts as a restart: the old library is shut down first, while the files on disk
    // and the thumbnail service carry over to the new one.
    MediaLibrary& open(HostClock& clock = HostClock::system()) {
        if (library_) {
            library_->shutdown();
            changes_.disconnect();
        }
        library_ = std::make_shared<MediaLibrary>(std::nullopt, thumbnails_, main_, clock, &imageCache_);
        changes_ = library_->connectChange([this](const MediaLibrary::Document& document) {
            announced_.push_back(document);
        });
        // Drops what an earlier library announced, and anything sent during connecting, so tests
        // count only what follows.
        announced_.clear();
        return *library_;
    }

    /// Runs the library's queued work and then what it posted to the main thread.
    void settle() {
        // The order matters: the library's work posts to the main executor, so draining first
        // would miss those results.
        library_->waitForPendingWork();
        main_.drain();
    }

    MediaImportReport importNow(std::vector<std::filesystem::path> urls, std::optional<Uuid> into = std::nullopt) {
        std::optional<MediaImportReport> report;
        // The callback writes to a local variable by reference, so it has to run before this
        // function returns; settle() sees to that.
        library_->importItems(std::move(urls), into, {}, [&](MediaImportReport r) { report = std::move(r); });
        settle();
        EXPECT_TRUE(report.has_value());
        return report.value_or(MediaImportReport{});
    }

    MediaAsset asset(const Uuid& id) const { return library_->assetsByID().at(id); }

    // Declared first and so destroyed last, after the members whose files lie inside it.
    TemporaryFolder scratch_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    ManualExecutor main_;
    // The loader returns an empty picture without opening the file, so library tests never decode
    // thumbnails through this cache.
    ThumbnailImageCache imageCache_{1 << 20, [](const std::filesystem::path&, int) { return PixelBufferRef{}; }, 1};
    std::shared_ptr<ThumbnailService> thumbnails_;
    std::shared_ptr<MediaLibrary> library_;
    std::vector<MediaLibrary::Document> announced_;
    Connection changes_;
};

}  // namespace velmorant::test
