/*
 * Installs and updates the tool from a loopback HTTP server that plays the release host, inside a
 * scratch folder tree. Release joins the two: publish() sets the binary and its checksum list on
 * the server, and installOld() puts an earlier version in place, so that a refused install can be
 * seen to leave it alone. The published binaries are mostly tiny shell scripts that print a
 * version, so an installed copy can really be run. The update tests need no server and read the
 * fake tools' run log to see what was started and with which arguments.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "YTDLPSupport.h"
#include "base/HTTPClient.h"
#include "support/LoopbackHTTPServer.h"
#include "youtube/YTDLP.h"

using namespace velmorant;
using test::LoopbackHTTPServer;
using test::ToolTree;

namespace {

// The paths served by the test must match the ones the installer requests below its release host,
// or the downloads would end in 404.
const std::string releasePath = "/yt-dlp/yt-dlp/releases/latest/download/";

std::string sha256(const std::string& bytes) {
    return YTDLP::sha256Hex(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::string toolScript(const std::string& version) { return "#!/bin/sh\necho '" + version + "'\n"; }

/// A release server and a tool tree whose release host is that server.
struct Release {
    LoopbackHTTPServer server;
    ToolTree tree;
    Release() {
        // The members are built before this body runs, so the server already has its address here.
        tree.config.releaseHost = server.base();
        // A short limit lets the stalled download fail quickly; its expected message quotes the
        // same 0.5 seconds.
        tree.config.downloadStallSeconds = 0.5;
    }
    void publish(const std::string& binary, const std::string& sums) {
        server.route(releasePath + "yt-dlp_linux", {200, binary, {}});
        server.route(releasePath + "SHA2-256SUMS", {200, sums, {}});
    }
    // Lists the true digest of the given bytes, so the download passes the checksum and a failure
    // must come from a later or separate check.
    void publish(const std::string& binary) { publish(binary, sha256(binary) + "  yt-dlp_linux\n"); }
    std::filesystem::path appCopy() const { return tree.config.appManagedURL; }
    std::filesystem::path binFolder() const { return appCopy().parent_path(); }
    /// An older copy of the application's own, already installed.
    void installOld() { tree.fakeTool(appCopy(), "2024.01.01"); }
};

// Returns the message of whatever standard exception the call throws. It does not ask for one
// type, because download errors keep the HTTP client's own text. "no error" equals none of the
// expected messages, so a call that wrongly succeeds fails the comparison.
template <class F>
std::string installFailure(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

}  // namespace

// A line counts when it has 64 hex digits, then spaces or a space and a star, then exactly the
// wanted name. Upper-case digits come back in lower case, and a carriage return or a missing last
// line feed does no harm. A bad line, such as one with 63 digits, is skipped and the search goes
// on. A tab as separator, the letter g in the digest, or a name that is only similar gives no
// value.
TEST(YTDLPInstall, ExpectedChecksumReadsTheStandardListFormats) {
    const std::string sum(64, 'a');
    const std::string upper(64, 'A');
    struct Case {
        std::string list;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {sum + "  yt-dlp_linux\n", sum},
        {upper + " *yt-dlp_linux\r\n", sum},
        {"\n\n" + std::string(64, 'b') + "  yt-dlp_macos\n" + sum + "   yt-dlp_linux", sum},
        {std::string(63, 'c') + "  yt-dlp_linux\n" + sum + "  yt-dlp_linux\n", sum},  // 63 digits: skipped
        {std::string(64, 'g') + "  yt-dlp_linux", std::nullopt},
        {std::string(64, 'b') + "  yt-dlp_macos\n" + sum + "  yt-dlp", std::nullopt},
        {"junk\n\x01\xFF garbage line here\n" + sum + "\tyt-dlp_linux", std::nullopt},
        {sum + "  yt-dlp_linux.zip", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(YTDLP::expectedChecksum(c.list, "yt-dlp_linux"), c.expected) << c.list;
}

TEST(YTDLPInstall, InstallsAVerifiedCopyThatRuns) {
    Release r;
    const std::string binary = toolScript("2025.06.30");
    // The list also holds a comment and another platform's entry, so the right line has to be
    // picked out by name.
    r.publish(binary, "# list\n" + std::string(64, '0') + "  yt-dlp_macos\n" + sha256(binary) + " *yt-dlp_linux\n");
    r.installOld();
    YTDLP tool(r.tree.config);
    // Searching first makes the tool object know the old version. The last check of this test then
    // shows that installing replaces that knowledge as well as the file.
    ASSERT_EQ(tool.locate()->version, "2024.01.01");
    test::LogCapture log;
    std::vector<double> progress;
    const auto info = tool.installAppManaged([&](double f) { progress.push_back(f); });

    EXPECT_EQ(info, (YTDLPInfo{r.appCopy(), "2025.06.30", YTDLPInfo::Source::appManaged}));
    EXPECT_EQ(test::readFile(r.appCopy()), binary);
    struct stat st {};
    ::stat(r.appCopy().c_str(), &st);
    // The mask keeps the set-id and sticky bits in the comparison, so they must be clear too.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // A temporary file left beside the installed copy would show up as a second name.
    EXPECT_EQ(test::folderNames(r.binFolder()), std::vector<std::string>{"yt-dlp"});
    EXPECT_TRUE(test::folderNames(r.tree.config.temporaryFolder).empty());
    // At least a start, a middle and an end are needed for the range checks that follow to look at
    // something.
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(progress.back(), 1.0);
    // The first value is 0 and the last is 1; those between must stay within 0.05 and 0.90 and
    // never fall. With four reports, indexes 1 and 2 are checked. The small margin allows for
    // rounding in the sum that gives 0.90.
    for (size_t i = 1; i + 1 < progress.size(); ++i) {
        EXPECT_GE(progress[i], 0.05);
        EXPECT_LE(progress[i], 0.90 + 1e-9);
        EXPECT_GE(progress[i], progress[i - 1]);
    }
    EXPECT_TRUE(log.contains("YouTube Support: downloading yt-dlp from 127.0.0.1"));
    EXPECT_TRUE(log.contains("YouTube Support: installed yt-dlp 2025.06.30"));
    EXPECT_EQ(tool.locate()->version, "2025.06.30");
}

// Each case breaks one step of the install: fetching either file, finding the entry, matching the
// digest or running the result. Whatever the step, the old copy must stay byte for byte the same
// and no temporary file may remain.
TEST(YTDLPInstall, RefusedDownloadsLeaveTheOldCopyAndNoFiles) {
    struct Case {
        std::string name;
        std::function<void(Release&)> setUp;
        std::string text;
    };
    const std::string good = toolScript("2025.06.30");
    const std::vector<Case> cases{
        {"no checksum list", [&](Release& r) { r.server.route(releasePath + "yt-dlp_linux", {200, good, {}}); },
         "YouTube Support could not be installed: the download failed (404)"},
        {"no binary", [&](Release& r) { r.server.route(releasePath + "SHA2-256SUMS", {200, sha256(good) + "  yt-dlp_linux", {}}); },
         "YouTube Support could not be installed: the download failed (404)"},
        {"wrong checksum", [&](Release& r) { r.publish(good, sha256("other") + "  yt-dlp_linux\n"); },
         "The downloaded yt-dlp did not match its published checksum, so it was not installed."},
        {"only other names", [&](Release& r) { r.publish(good, sha256(good) + "  yt-dlp_macos\n"); },
         "YouTube Support could not be installed: the checksum list has no yt-dlp_linux entry"},
        {"junk list", [&](Release& r) { r.publish(good, "<html>not a list</html>\n\xFF\xFE\n"); },
         "YouTube Support could not be installed: the checksum list has no yt-dlp_linux entry"},
        {"63 digits", [&](Release& r) { r.publish(good, sha256(good).substr(1) + "  yt-dlp_linux\n"); },
         "YouTube Support could not be installed: the checksum list has no yt-dlp_linux entry"},
        {"empty download", [&](Release& r) { r.publish(""); },
         "YouTube Support could not be installed: the download is empty"},
        {"does not run", [&](Release& r) { r.publish("#!/bin/sh\nexit 1\n"); },
         "YouTube Support could not be installed: the downloaded tool did not run"},
        {"not a program", [&](Release& r) { r.publish(std::string("\x7f" "ELF\x02\x01\x01" " truncated")); },
         "YouTube Support could not be installed: the downloaded tool did not run"},
        {"redirect loop",
         [&](Release& r) {
             // Publishing first provides a valid checksum list; the next route then replaces only
             // the binary's answer with a redirect to itself.
             r.publish(good);
             r.server.route(releasePath + "yt-dlp_linux", {302, "", {{"Location", releasePath + "yt-dlp_linux"}}});
         },
         "Maximum (5) redirects followed"},
        {"stalled body",
         [&](Release& r) {
             // The list is valid here too, so only the delayed body can make the install fail.
             r.publish(good);
             r.server.route(releasePath + "yt-dlp_linux", {200, good, {}, 5});
         },
         "Operation timed out: nothing received for 0.5 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server and tree for each case, so routes and files of one case cannot affect the
        // next.
        Release r;
        c.setUp(r);
        r.installOld();
        const std::string old = test::readFile(r.appCopy());
        YTDLP tool(r.tree.config);
        test::LogCapture log;
        EXPECT_EQ(installFailure([&] { tool.installAppManaged({}); }), c.text);
        EXPECT_EQ(test::readFile(r.appCopy()), old);
        // Running the old copy shows that it is still executable, which equal bytes alone would
        // not.
        EXPECT_EQ(tool.version(r.appCopy(), 10), "2024.01.01");
        EXPECT_EQ(test::folderNames(r.binFolder()), std::vector<std::string>{"yt-dlp"});
        EXPECT_TRUE(test::folderNames(r.tree.config.temporaryFolder).empty());
        if (c.name == "wrong checksum") {
            EXPECT_TRUE(log.contains("YouTube Support: checksum mismatch; not installed"));
        }
    }
}

// The script would leave a marker if it were started, even just to ask for its version. The digest
// therefore has to be compared before the download is run.
TEST(YTDLPInstall, AMismatchIsNeverRun) {
    Release r;
    const auto marker = r.tree.path("ran");
    r.publish("#!/bin/sh\ntouch '" + marker.string() + "'\necho 1\n", sha256("x") + "  yt-dlp_linux\n");
    YTDLP tool(r.tree.config);
    EXPECT_THROW(tool.installAppManaged({}), YTDLPError);
    EXPECT_FALSE(std::filesystem::exists(marker));
    // No old copy was installed in this test, so the folder would exist only if the refused
    // install had made it.
    EXPECT_FALSE(std::filesystem::exists(r.binFolder()));
}

// Two leftovers differ only in age: one is set back 13 hours and the other was just written. Only
// the first may be removed, and the installed copy beside them must stay.
TEST(YTDLPInstall, StaleInstallLeftoversAreSwept) {
    Release r;
    r.installOld();
    const auto old = r.binFolder() / ".yt-dlp-3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    const auto fresh = r.binFolder() / ".yt-dlp-7C9E6679-7425-40DE-944B-E07FC1F90AE7";
    test::writeScript(old, "");
    test::writeScript(fresh, "");
    const auto thirteenHours = std::time(nullptr) - 13 * 3600;
    // The first entry is the access time, left as it is; the second sets the modification time.
    struct timespec times[2] = {{0, UTIME_OMIT}, {thirteenHours, 0}};
    ::utimensat(AT_FDCWD, old.c_str(), times, 0);
    YTDLP tool(r.tree.config);
    EXPECT_EQ(tool.sweepInstallLeftovers(), 1u);
    // The names come back sorted, and a leading dot sorts before the letter y.
    EXPECT_EQ(test::folderNames(r.binFolder()),
              (std::vector<std::string>{fresh.filename().string(), "yt-dlp"}));
}

TEST(YTDLPInstall, UpdateRunsOnlyTheAppCopy) {
    {
        ToolTree tree;
        YTDLP tool(tree.config);
        EXPECT_EQ(installFailure([&] { tool.updateAppManaged(); }), "YouTube Support (yt-dlp) is not installed.");
    }
    {
        ToolTree tree;
        // This copy lies at a search location that is not the application's own, so it is found
        // with the source "other" and the update must refuse it.
        tree.fakeTool(tree.config.candidates[2], "2023.03.04");
        YTDLP tool(tree.config);
        try {
            tool.updateAppManaged();
            ADD_FAILURE() << "no error";
        } catch (const YTDLPError& e) {
            EXPECT_EQ(e, YTDLPError::notAppManaged(YTDLPInfo::Source::other));
        }
        // The search may run the tool to learn its version, so the log is checked for the update
        // argument and not for being empty.
        EXPECT_EQ(test::readFile(tree.runLog()).find("-U"), std::string::npos);
    }
}

// The tool's error text is shortened for the user: the "ERROR: " prefix goes, and the address,
// with the colon attached to it, becomes its host in angle brackets. The exit code 1 is kept in
// the error.
TEST(YTDLPInstall, UpdateReportsTheToolsFailureAndForgetsTheLastSearch) {
    ToolTree tree;
    tree.fakeTool(tree.config.appManagedURL, "2025.06.30", 0,
                  "echo 'ERROR: Unable to write to https://example.com/x: Permission denied' >&2\nexit 1");
    YTDLP tool(tree.config);
    try {
        tool.updateAppManaged();
        ADD_FAILURE() << "no error";
    } catch (const YTDLPError& e) {
        EXPECT_EQ(e.kind(), YTDLPError::Kind::failed);
        EXPECT_EQ(e.code(), 1);
        EXPECT_EQ(e.message(), "Unable to write to <example.com> Permission denied");
    }
    EXPECT_NE(test::readFile(tree.runLog()).find("--ignore-config -U\n"), std::string::npos);
    // One log line stands for one run. A remembered search result would add none, so exactly one
    // more run shows that even a failed update makes the next search ask the tool again.
    const int runs = test::countedRuns(tree.runLog());
    tool.locate();  // nothing changed on disk, but the search was forgotten
    EXPECT_EQ(test::countedRuns(tree.runLog()), runs + 1);

    // The same path now holds a tool that succeeds, and the log capture starts after the failed
    // attempt, so the message can only come from the second update.
    tree.fakeTool(tree.config.appManagedURL, "2025.06.30", 0, "exit 0");
    test::LogCapture log;
    tool.updateAppManaged();
    EXPECT_TRUE(log.contains("YouTube Support: yt-dlp updated"));
}
