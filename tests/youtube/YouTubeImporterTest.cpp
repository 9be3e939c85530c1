#include <gtest/gtest.h>

#include <thread>

#include "FakeYouTube.h"
#include "MediaFixtures.h"
#include "base/Cancellation.h"
#include "support/TestSupport.h"
#include "youtube/YouTubeImporter.h"

using namespace velmorant;
using FailureKind = YouTubeImportFailure::Kind;

namespace {

constexpr const char* videoLink = "https://www.youtube.com/watch?v=abc123";

struct Report {
    double fraction;
    std::string text;
};

class YouTubeImport : public ::testing::Test {
protected:
    test::FakeYouTube fake;
    test::TemporaryFolder folder;
    std::vector<double> pauses;
    std::vector<Report> reports;
    std::mutex reportsLock;
    std::function<void(double)> onPause;

    std::filesystem::path temp() const { return folder.path() / "tmp"; }
    std::filesystem::path destination() const { return folder.path() / "Media" / "Downloads"; }

    YouTubeImporter importer() {
        std::filesystem::create_directories(temp());
        YouTubeImporter::Options options;
        options.temporaryFolder = temp();
        options.sleeper = [this](double seconds, std::stop_token) {
            pauses.push_back(seconds);
            if (onPause) onPause(seconds);
        };
        return YouTubeImporter(fake.tool, options);
    }
    YouTubeImporter::Progress progress() {
        return [this](double fraction, const std::string& text) {
            std::lock_guard guard(reportsLock);
            reports.push_back({fraction, text});
        };
    }
    std::vector<std::string> texts() {
        std::lock_guard guard(reportsLock);
        std::vector<std::string> out;
        for (const auto& r : reports) out.push_back(r.text);
        return out;
    }
    /// Real video and audio downloads made by ffmpeg.
    void offerStreams(const std::string& title = "Title") {
        ASSERT_TRUE(test::makeVideo(folder.path() / "v.mp4", {"30000/1001", 1.0}));
        ASSERT_TRUE(test::makeAudio(folder.path() / "a.m4a", 1.1));
        fake.set("video.src", (folder.path() / "v.mp4").string());
        fake.set("audio.src", (folder.path() / "a.m4a").string());
        fake.set("info.json", nlohmann::json{{"id", "abc123"}, {"title", title}, {"live_status", "not_live"}}.dump());
    }
    FailureKind failureOf(const std::function<void()>& run) {
        try {
            run();
        } catch (const YouTubeImportFailure& failure) {
            lastFailure = failure;
            return failure.kind();
        }
        ADD_FAILURE() << "no failure";
        return FailureKind::refused;
    }
    std::optional<YouTubeImportFailure> lastFailure;
};

}  // namespace

TEST(YouTubeDownload, ProgressLinesGiveTheirPercent) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"[download]  45.3% of 10.00MiB at 1MiB/s", 45.3}, {"[download] 100% of 10MiB", 100},
        {"[download] 120% of 10MiB", 100},                  {"[download] -5% of 10MiB", 0},
        {"[download]\t7.5\t%", 7.5},                         {"[download] 1e308%", 100},
        {"[download] Destination: /tmp/x.mp4", std::nullopt}, {"[info] 45.3% of x", std::nullopt},
        {"[download] nan%", std::nullopt},                   {"[download] inf%", std::nullopt},
        {"[download] 4 5%", std::nullopt},                   {"[download] %", std::nullopt},
        {"", std::nullopt},                                  {"[download]", std::nullopt},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(YouTubeImporter::percent(line), expected) << line;
}

TEST_F(YouTubeImport, ProgressLinesReportInsideTheRange) {
    fake.set("video.src", (folder.path() / "x").string());
    test::writeText(folder.path() / "x", "data");
    auto im = importer();
    im.download(videoLink, "bv*[ext=mp4]", folder.path() / "out.mp4", {0.02, 0.8}, "Downloading video", progress());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NEAR(reports[0].fraction, 0.02 + 0.78 * 0.5, 1e-9);
    EXPECT_EQ(reports[0].text, "Downloading video… 50%");
    EXPECT_NEAR(reports[1].fraction, 0.8, 1e-9);
    EXPECT_EQ(reports[1].text, "Downloading video… 100%");
    EXPECT_EQ(test::readText(folder.path() / "out.mp4"), "data");
}

TEST_F(YouTubeImport, RefusalsArePacedThenGiveUp) {
    fake.set("video.refuse", "4");
    const auto out = folder.path() / "out.mp4";
    onPause = [&](double) { EXPECT_FALSE(std::filesystem::exists(out)) << "partial output kept over a pause"; };
    test::LogCapture log;
    auto im = importer();
    EXPECT_EQ(failureOf([&] { im.download(videoLink, "bv*", out, {0.02, 0.8}, "Downloading video", progress()); }),
              FailureKind::refused);
    EXPECT_EQ(pauses, (std::vector<double>{2, 4, 8}));
    for (const char* line : {"YouTube import: refused (HTTP 403); trying again in 2 s (2 of 4)",
                             "YouTube import: refused (HTTP 403); trying again in 4 s (3 of 4)",
                             "YouTube import: refused (HTTP 403); trying again in 8 s (4 of 4)",
                             "YouTube import: refused 4 times (HTTP 403)"})
        EXPECT_TRUE(log.contains(line)) << line;
    ASSERT_EQ(reports.size(), 3u);
    for (const auto& r : reports) {
        EXPECT_EQ(r.fraction, 0.02);
        EXPECT_EQ(r.text, "Downloading video… YouTube refused it, trying again");
    }
}

TEST_F(YouTubeImport, OneRefusalThenSuccessAndEachStreamCountsAfresh) {
    offerStreams();
    fake.set("video.refuse", "3");
    fake.set("audio.refuse", "3");
    auto im = importer();
    const auto saved = im.importVideo(videoLink, destination(), progress());
    EXPECT_EQ(saved, destination() / "Title.mp4");
    EXPECT_EQ(pauses, (std::vector<double>{2, 4, 8, 2, 4, 8}));
}

TEST_F(YouTubeImport, ToolFailuresBecomeImportFailures) {
    auto im = importer();
    const auto out = folder.path() / "out.mp4";
    const auto run = [&] { im.download(videoLink, "bv*", out, {0.02, 0.8}, "Downloading video", progress()); };
    const std::pair<const char*, YouTubeImportFailure> cases[] = {
        {"ERROR: [youtube] abc: Requested Format Is Not Available. Use --list-formats",
         YouTubeImportFailure::downloadFailed("format unavailable")},
        {"ERROR: HTTP Error 403: Forbidden; requested format is not available", YouTubeImportFailure::refused()},
        {"ERROR: Private video", YouTubeImportFailure::resolve(YouTubeResolveError::privateVideo())},
        {"ERROR: something new", YouTubeImportFailure::downloadFailed("something new")},
        {"", YouTubeImportFailure::downloadFailed("yt-dlp failed")},
    };
    for (const auto& [error, expected] : cases) {
        fake.set("video.fail", error);
        std::filesystem::remove(fake.scenario / "video.refuse");
        if (std::string_view(error).find("403") != std::string_view::npos) {
            // Every attempt is refused.
            std::filesystem::remove(fake.scenario / "video.fail");
            fake.set("video.refuse", "9");
        }
        EXPECT_EQ(failureOf(run), expected.kind()) << error;
        if (lastFailure) {
            EXPECT_EQ(*lastFailure, expected) << error << " → " << lastFailure->errorDescription();
        }
    }
    std::filesystem::remove(fake.scenario / "video.fail");
    std::filesystem::remove(fake.scenario / "video.refuse");
    std::filesystem::remove(out);  // the last refused attempt's partial file
    EXPECT_EQ(failureOf(run), FailureKind::downloadFailed);
    EXPECT_EQ(lastFailure->detail(), "yt-dlp wrote no file");

    // No tool at all.
    std::filesystem::remove(fake.tree.config.candidates[2]);
    fake.tool->clearCache();
    EXPECT_EQ(failureOf(run), FailureKind::resolve);
    EXPECT_EQ(*lastFailure, YouTubeImportFailure::resolve(YouTubeResolveError::needsTool()));
}

TEST_F(YouTubeImport, AVideoBecomesOneFileWithProgressAndALogLine) {
    offerStreams("Title");
    test::LogCapture log;
    auto im = importer();
    const auto saved = im.importVideo(videoLink, destination(), progress());
    EXPECT_EQ(saved, destination() / "Title.mp4");
    const auto info = test::probe(saved);
    ASSERT_TRUE(info.is_object());
    EXPECT_EQ(info["streams"].size(), 2u);
    const auto t = texts();
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ(reports.front().fraction, 0.0);
    EXPECT_EQ(t.front(), "Reading video details…");
    EXPECT_EQ(t[1], "Downloading video…");
    EXPECT_EQ(reports[1].fraction, 0.02);
    EXPECT_EQ(t[t.size() - 2], "Combining video and audio…");
    EXPECT_EQ(reports[t.size() - 2].fraction, 0.95);
    EXPECT_EQ(t.back(), "Done");
    EXPECT_EQ(reports.back().fraction, 1.0);
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i].fraction, reports[i - 1].fraction) << t[i];
    EXPECT_NE(std::find(t.begin(), t.end(), "Downloading audio… 50%"), t.end());
    EXPECT_TRUE(log.contains("YouTube import: Title from www.youtube.com"));
    EXPECT_TRUE(log.contains("YouTube import: saved Title.mp4"));
    EXPECT_EQ(test::folderNames(temp()), std::vector<std::string>{});
    EXPECT_EQ(test::folderNames(destination()), std::vector<std::string>{"Title.mp4"});
    EXPECT_EQ(fake.formats(),
              "bv*[ext=mp4][vcodec^=avc1][height<=1080]/bv*[ext=mp4][vcodec^=hvc1][height<=1080]/"
              "bv*[ext=mp4][vcodec^=hev1][height<=1080]\nba[ext=m4a]\n");

    // A second import of the same title takes the next name; the first file stays.
    const auto size = std::filesystem::file_size(saved);
    EXPECT_EQ(im.importVideo(videoLink, destination(), {}), destination() / "Title 2.mp4");
    EXPECT_EQ(std::filesystem::file_size(saved), size);
}

TEST_F(YouTubeImport, OnlyASingleFileIsCopiedNotJoined) {
    ASSERT_TRUE(test::makeVideo(folder.path() / "both.mp4", {"60000/1001", 1.0, 0, 0, true}));
    fake.set("video.fail", "ERROR: [youtube] abc123: Requested format is not available");
    fake.set("single.src", (folder.path() / "both.mp4").string());
    fake.set("info.json", R"({"id":"abc123","title":"Both"})");
    auto im = importer();
    const auto saved = im.importVideo(videoLink, destination(), progress());
    EXPECT_EQ(test::readText(saved), test::readText(folder.path() / "both.mp4"));
    EXPECT_FALSE(fake.has("audio.started"));
    const auto t = texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "Combining video and audio…"), t.end());
    for (const auto& r : reports)
        if (r.text.starts_with("Downloading video… 100")) {
            EXPECT_NEAR(r.fraction, 0.95, 1e-9);
        }

    fake.set("single.fail", "ERROR: Requested format is not available");
    EXPECT_EQ(failureOf([&] { im.importVideo(videoLink, destination(), {}); }), FailureKind::noCompatibleVideo);
}

TEST_F(YouTubeImport, AudioOnlyInAnotherFormatLeavesNothing) {
    offerStreams();
    std::filesystem::remove(fake.scenario / "audio.src");
    fake.set("audio.fail", "ERROR: requested format is not available");
    auto im = importer();
    EXPECT_EQ(failureOf([&] { im.importVideo(videoLink, destination(), {}); }), FailureKind::audioNeedsReencode);
    EXPECT_TRUE(fake.has("video.started"));
    EXPECT_EQ(test::folderNames(temp()), std::vector<std::string>{});
    EXPECT_EQ(test::folderNames(destination()), std::vector<std::string>{});
}

TEST_F(YouTubeImport, RefusedBeforeAnyProgress) {
    auto im = importer();
    EXPECT_EQ(failureOf([&] { im.importVideo("https://example.com/watch?v=x", destination(), progress()); }),
              FailureKind::notYouTube);
    EXPECT_EQ(failureOf([&] { im.importVideo("https://www.youtube.com/playlist?list=1", destination(), progress()); }),
              FailureKind::resolve);
    EXPECT_EQ(*lastFailure, YouTubeImportFailure::resolve(YouTubeResolveError::notOneVideo()));
    EXPECT_EQ(failureOf([&] { im.importVideo("https://www.youtube.com/@name", destination(), progress()); }),
              FailureKind::resolve);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(std::filesystem::exists(fake.tree.runLog()));

    fake.set("info.json", R"({"id":"x","is_live":true})");
    EXPECT_EQ(failureOf([&] { im.importVideo(videoLink, destination(), {}); }), FailureKind::liveStream);
    fake.set("info.json", R"({"id":"x","is_upcoming":true,"release_timestamp":1700000000})");
    EXPECT_EQ(failureOf([&] { im.importVideo(videoLink, destination(), {}); }), FailureKind::resolve);
    EXPECT_EQ(lastFailure->resolveError()->start(), Date(std::chrono::seconds(1700000000)));
    // What the tool answers that is no usable description.
    for (const std::string& bad : std::vector<std::string>{"[1,2]", "not json", std::string(40, '['), R"({"_type":"playlist"})"}) {
        fake.set("info.json", bad);
        EXPECT_EQ(failureOf([&] { im.importVideo(videoLink, destination(), {}); }), FailureKind::resolve) << bad;
    }
    fake.set("info.json", std::string(200, '[') + std::string(200, ']'));
    EXPECT_EQ(failureOf([&] { im.importVideo(videoLink, destination(), {}); }), FailureKind::resolve);
    EXPECT_EQ(lastFailure->resolveError()->detail(), "unreadable yt-dlp output");
    EXPECT_FALSE(fake.has("video.started"));
}

TEST_F(YouTubeImport, EndedStreamsAreImportedAndNamesFallBack) {
    offerStreams();
    auto im = importer();
    const std::pair<const char*, const char*> cases[] = {
        {R"({"id":"abc123","live_status":"was_live"})", "YouTube abc123.mp4"},
        {R"({"live_status":"post_live","title":7})", "YouTube video.mp4"},
        {R"({"id":"../../x","title":"../../.."})", ".. ...mp4"},
        {R"({"id":"../../x","title":"/"})", "YouTube .. .. x.mp4"},
    };
    for (const auto& [info, name] : cases) {
        fake.set("info.json", info);
        EXPECT_EQ(im.importVideo(videoLink, destination(), {}), destination() / name) << info;
    }
    EXPECT_EQ(test::folderNames(destination()),
              (std::vector<std::string>{".. ...mp4", "YouTube .. .. x.mp4", "YouTube abc123.mp4", "YouTube video.mp4"}));
}

TEST_F(YouTubeImport, CancellingLeavesNothingBehind) {
    offerStreams();
    auto im = importer();
    // During the audio download.
    fake.set("audio.hang", "");
    std::stop_source stop;
    std::thread canceller([&] {
        test::waitFor([&] { return fake.has("audio.started"); });
        stop.request_stop();
    });
    EXPECT_THROW(im.importVideo(videoLink, destination(), {}, stop.get_token()), CancellationError);
    canceller.join();
    EXPECT_EQ(test::folderNames(temp()), std::vector<std::string>{});
    EXPECT_EQ(test::folderNames(destination()), std::vector<std::string>{});

    // After the copy of a single file, before the rename.
    std::filesystem::remove(fake.scenario / "audio.hang");
    fake.set("video.fail", "ERROR: Requested format is not available");
    fake.set("single.src", (folder.path() / "v.mp4").string());
    std::stop_source late;
    const auto stopAtJoin = [&](double fraction, const std::string&) {
        if (fraction == 0.95) late.request_stop();
    };
    EXPECT_THROW(im.importVideo(videoLink, destination(), stopAtJoin, late.get_token()), CancellationError);
    EXPECT_EQ(test::folderNames(temp()), std::vector<std::string>{});
    EXPECT_EQ(test::folderNames(destination()), std::vector<std::string>{});

    // During the join.
    std::filesystem::remove(fake.scenario / "video.fail");
    std::stop_source joining;
    const auto stopJoining = [&](double fraction, const std::string&) {
        if (fraction == 0.95) joining.request_stop();
    };
    EXPECT_THROW(im.importVideo(videoLink, destination(), stopJoining, joining.get_token()), CancellationError);
    EXPECT_EQ(test::folderNames(destination()), std::vector<std::string>{});
}

TEST_F(YouTubeImport, AJoinThatFailsRemovesTheReservation) {
    offerStreams();
    test::writeText(folder.path() / "junk.m4a", "not audio");
    fake.set("audio.src", (folder.path() / "junk.m4a").string());
    auto im = importer();
    EXPECT_EQ(failureOf([&] { im.importVideo(videoLink, destination(), {}); }), FailureKind::mergeFailed);
    EXPECT_EQ(test::folderNames(temp()), std::vector<std::string>{});
    EXPECT_EQ(test::folderNames(destination()), std::vector<std::string>{});
}
