#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>

#include "YTDLPSupport.h"
#include "youtube/YTDLP.h"

using namespace velmorant;
using test::countedRuns;
using test::ToolTree;

TEST(YTDLP, ArgumentsPutLinksAfterADoubleDash) {
    EXPECT_EQ(YTDLP::arguments({"-J", "--no-playlist"}, {}),
              (std::vector<std::string>{"--ignore-config", "-J", "--no-playlist"}));
    EXPECT_EQ(YTDLP::arguments({"-J"}, {"--exec=rm -rf ~", "https://youtu.be/x"}),
              (std::vector<std::string>{"--ignore-config", "-J", "--", "--exec=rm -rf ~", "https://youtu.be/x"}));
}

TEST(YTDLP, StandardPlacesFollowTheDataFolderAndTheDevelopmentCopy) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    auto normal = YTDLP::Configuration::standard(false, "https://example.org/");
    EXPECT_EQ(normal.appManagedURL, "/srv/data/velmorant/bin/yt-dlp");
    EXPECT_EQ(YTDLP::Configuration::standard(true).appManagedURL, "/srv/data/velmorant-dev/bin/yt-dlp");
    ASSERT_EQ(normal.candidates.size(), 4u);
    EXPECT_EQ(normal.candidates[1], "/usr/local/bin/yt-dlp");
    EXPECT_EQ(normal.candidates[2], "/usr/bin/yt-dlp");
    EXPECT_EQ(normal.candidates[3], ChildProcess::homeFolder() / ".local/bin/yt-dlp");
    EXPECT_EQ(YTDLP(normal).releaseBinaryURL(),
              "https://example.org/yt-dlp/yt-dlp/releases/latest/download/yt-dlp_linux");
    EXPECT_EQ(YTDLP(normal).releaseChecksumsURL(),
              "https://example.org/yt-dlp/yt-dlp/releases/latest/download/SHA2-256SUMS");
    EXPECT_EQ(YTDLP::Configuration::standard(false).releaseHost, "https://github.com");
    if (saved) ::setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST(YTDLP, SourcesAndDisplayNames) {
    ToolTree tree;
    YTDLP tool(tree.config);
    EXPECT_EQ(tool.source(tree.config.appManagedURL.parent_path() / "." / "yt-dlp"), YTDLPInfo::Source::appManaged);
    EXPECT_EQ(tool.source("/usr/bin/yt-dlp"), YTDLPInfo::Source::systemPackage);
    EXPECT_EQ(tool.source("/usr/local/bin/yt-dlp"), YTDLPInfo::Source::other);
    EXPECT_EQ((YTDLPInfo{"/x", "2025.06.30", YTDLPInfo::Source::appManaged}.displayName()),
              "yt-dlp 2025.06.30 \xC2\xB7 Installed by Velmorant Vazaro");
    EXPECT_EQ((YTDLPInfo{"/x", "2023.03.04", YTDLPInfo::Source::systemPackage}.displayName()),
              "yt-dlp 2023.03.04 \xC2\xB7 System package");
    EXPECT_EQ((YTDLPInfo{"/x", "1", YTDLPInfo::Source::other}.displayName()), "yt-dlp 1 \xC2\xB7 Other");
    for (auto s : {YTDLPInfo::Source::appManaged, YTDLPInfo::Source::systemPackage, YTDLPInfo::Source::other})
        EXPECT_EQ(ytdlpSourceFromString(toString(s)), s);
}

TEST(YTDLP, LocatePrefersTheAppCopyAndSkipsWhatCannotRun) {
    ToolTree tree;
    const auto& c = tree.config.candidates;
    tree.fakeTool(c[0], "2025.06.30");
    tree.fakeTool(c[2], "2023.03.04");
    YTDLP tool(tree.config);
    auto found = tool.locate();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->url, c[0]);
    EXPECT_EQ(found->source, YTDLPInfo::Source::appManaged);
    EXPECT_EQ(found->version, "2025.06.30");

    // Not executable: skipped without being run; the next candidate answers with exit 1.
    ::chmod(c[0].c_str(), 0644);
    std::filesystem::remove(tree.runLog());
    tree.fakeTool(c[2], "2023.03.04", 1);
    found = tool.locate();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->url, c[2]);
    EXPECT_EQ(found->version, "2023.03.04");
    EXPECT_EQ(test::readFile(tree.runLog()), c[2].string() + " --ignore-config --version\n");
}

TEST(YTDLP, VersionsThatAreNotOneShortLineAreRejectedAndLogged) {
    ToolTree tree;
    YTDLP tool(tree.config);
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"  2025.06.30  ", "2025.06.30"},
        {std::string(63, 'v'), std::string(63, 'v')},
        {std::string(64, 'v'), std::nullopt},
        {"2025.06.30\n2025.07.01", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [printed, expected] : cases) {
        SCOPED_TRACE(printed);
        test::LogCapture log;
        const auto exe = test::writeScript(tree.path("probe/yt-dlp"),
                                           "printf '%s\\n' '" + printed + "'\necho 'Traceback: boom' >&2\nexit 2");
        EXPECT_EQ(tool.version(exe, 10), expected);
        if (!expected) {
            EXPECT_TRUE(log.contains("YouTube Support: yt-dlp gave no version (exit 2): Traceback: boom\n"));
        }
    }
    test::LogCapture log;
    EXPECT_EQ(tool.version(tree.path("probe/missing"), 10), std::nullopt);
    EXPECT_TRUE(log.contains("YouTube Support: missing at " + tree.path("probe").string() +
                             " did not run: yt-dlp could not be started: No such file or directory"));
}

TEST(YTDLP, LocateProbesOnlyWhenACandidateChanged) {
    ToolTree tree;
    const auto& c = tree.config.candidates;
    YTDLP tool(tree.config);
    // Nothing found is remembered too: a tool that gives no version is probed once.
    tree.fakeTool(c[1], "");
    EXPECT_FALSE(tool.locate());
    EXPECT_FALSE(tool.locate());
    EXPECT_EQ(countedRuns(tree.runLog()), 1);

    tree.fakeTool(c[1], "2025.06.30");  // replaced: new size
    EXPECT_TRUE(tool.locate());
    EXPECT_TRUE(tool.locate());
    EXPECT_EQ(countedRuns(tree.runLog()), 2);

    // Touched: a new modification time alone is a change.
    struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 678}};
    ::utimensat(AT_FDCWD, c[1].c_str(), times, 0);
    EXPECT_TRUE(tool.locate());
    EXPECT_EQ(countedRuns(tree.runLog()), 3);

    tool.clearCache();
    EXPECT_TRUE(tool.locate());
    EXPECT_EQ(countedRuns(tree.runLog()), 4);
}

TEST(YTDLP, FileStampsNameTheFileVersion) {
    ToolTree tree;
    EXPECT_EQ(YTDLP::fileStamp(tree.path("none")), "-");
    const auto file = test::writeScript(tree.path("f"), "");
    struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 5}};
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    struct stat st {};
    ::stat(file.c_str(), &st);
    EXPECT_EQ(YTDLP::fileStamp(file), std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":1700000000.5");
}

TEST(YTDLP, TheJavaScriptRuntimeIsTheFirstExecutableCandidate) {
    ToolTree tree;
    YTDLP tool(tree.config);
    EXPECT_FALSE(tool.locateJSRuntime());
    test::writeScript(tree.config.jsRuntimeCandidates[1], "exit 0");
    EXPECT_EQ(tool.locateJSRuntime(), tree.config.jsRuntimeCandidates[1]);
}

TEST(YTDLP, FailureTextsNameTheFirstErrorLineWithoutItsLinks) {
    struct Case {
        std::string stderrText;
        std::string text;
    };
    const std::vector<Case> cases{
        {"WARNING: [youtube] No JavaScript runtime\nERROR: Unable to fetch https://www.example.com/watch?v=x\n",
         "Unable to fetch <www.example.com>"},
        {"\r\n \t ERROR:   [youtube] x: HTTP Error 403: Forbidden  \r\nERROR: second", "[youtube] x: HTTP Error 403: Forbidden"},
        {"ERROR: see http://a.example/x, \"https://b.example:8443/y\" and <https://c.example>",
         "see <a.example> \"<b.example>\" and <<c.example>>"},
        {"ERROR: broken https://:80/watch and https://[zz/", "broken <link> and <link>"},
        {"WARNING: x\u2028ERROR: after a line separator", "after a line separator"},
        {"  error: lower case does not count\nWARNING: only warnings", "yt-dlp stopped with code 2."},
        {"", "yt-dlp stopped with code 2."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stderrText);
        const auto e = YTDLPError::failed(2, c.stderrText);
        EXPECT_EQ(e.message(), c.text);
        EXPECT_EQ(e.detail(), c.stderrText);
        EXPECT_EQ(e.code(), 2);
    }
    EXPECT_EQ(YTDLP::redactURLs("no links, just https:// and http:/x"), "no links, just https:// and http:/x");
    EXPECT_EQ(YTDLP::redactURLs("xhttps://h.example/p\u00A0tail"), "x<h.example>\u00A0tail");
}

TEST(YTDLP, ErrorTextsForTheOperator) {
    const std::vector<std::pair<YTDLPError, std::string>> cases{
        {YTDLPError::spawnFailed("no pipe"), "yt-dlp could not be started: no pipe"},
        {YTDLPError::installFailed("the download is empty"),
         "YouTube Support could not be installed: the download is empty"},
        {YTDLPError::notInstalled(), "YouTube Support (yt-dlp) is not installed."},
        {YTDLPError::timedOut(), "yt-dlp took too long and was stopped."},
        {YTDLPError::checksumMismatch(),
         "The downloaded yt-dlp did not match its published checksum, so it was not installed."},
        {YTDLPError::notAppManaged(YTDLPInfo::Source::systemPackage),
         "This copy of yt-dlp is managed by the system's package manager. Update it with sudo apt install "
         "--only-upgrade yt-dlp in a terminal."},
        {YTDLPError::notAppManaged(YTDLPInfo::Source::other),
         "This copy of yt-dlp was installed outside Velmorant Vazaro and the system's package manager. Update it "
         "the way you installed it."},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.errorDescription(), text);
    EXPECT_EQ(YTDLPError::spawnFailed("a"), YTDLPError::spawnFailed("a"));
    EXPECT_FALSE(YTDLPError::spawnFailed("a") == YTDLPError::installFailed("a"));
}

TEST(YTDLP, RunPassesArgumentsAndLinksAndReportsFailures) {
    ToolTree tree;
    YTDLP tool(tree.config);
    EXPECT_THROW(
        {
            try {
                tool.run({"-J"}, {"https://youtu.be/x"}, 10);
            } catch (const YTDLPError& e) {
                EXPECT_EQ(e.kind(), YTDLPError::Kind::notInstalled);
                throw;
            }
        },
        YTDLPError);

    tree.fakeTool(tree.config.candidates[3], "2025.06.30", 0,
                  "if [ \"$3\" = '--' ] && [ \"$4\" = '-fail' ]; then\n"
                  "  echo 'ERROR: [generic] Unable to download https://host.example/a?b' >&2; exit 1\n"
                  "fi\n"
                  "echo '[download]  50.0%'; printf '{\"id\":\"x\"}'; echo 'WARNING: slow' >&2");
    std::vector<std::string> lines;
    auto out = tool.run({"-J"}, {"https://youtu.be/x"}, 10, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(std::string(out.stdout.begin(), out.stdout.end()), "[download]  50.0%\n{\"id\":\"x\"}");
    EXPECT_EQ(out.stderr, "WARNING: slow\n");
    EXPECT_EQ(lines, (std::vector<std::string>{"[download]  50.0%", "{\"id\":\"x\"}"}));
    EXPECT_NE(test::readFile(tree.runLog()).find("--ignore-config -J -- https://youtu.be/x\n"), std::string::npos);

    try {
        tool.run({"-J"}, {"-fail"}, 10);
        ADD_FAILURE() << "no error";
    } catch (const YTDLPError& e) {
        EXPECT_EQ(e.kind(), YTDLPError::Kind::failed);
        EXPECT_EQ(e.code(), 1);
        EXPECT_EQ(e.message(), "[generic] Unable to download <host.example>");
    }
}

// Debian's packaged tool (scripts/setup installs it), found and probed the way the application
// does it, with the children's four-entry environment. Only its version is asked for: no
// network is used.
TEST(YTDLP, FindsAndProbesTheSystemPackage) {
    const std::filesystem::path system = "/usr/bin/yt-dlp";
    ASSERT_EQ(::access(system.c_str(), X_OK), 0)
        << system << " is missing or not executable: Debian's yt-dlp package is needed (run scripts/setup)";
    ToolTree tree;
    auto config = tree.config;
    config.candidates = {config.appManagedURL, system};
    YTDLP tool(config);
    const auto found = tool.locate();
    ASSERT_TRUE(found) << system << " gave no version";
    EXPECT_EQ(found->url, system);
    EXPECT_EQ(found->source, YTDLPInfo::Source::systemPackage);
    // Release versions are dates: "2023.03.04", or with a build number "2024.04.09.1".
    const auto& v = found->version;
    auto isReleaseVersion = [](const std::string& text) {
        if (text.size() < 10 || text.size() == 11) return false;
        for (size_t i = 0; i < text.size(); ++i) {
            const bool dot = i == 4 || i == 7 || i == 10;
            if (dot ? text[i] != '.' : !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        }
        return true;
    };
    EXPECT_TRUE(isReleaseVersion(v)) << v;
    EXPECT_EQ(found->displayName(), "yt-dlp " + v + " \xC2\xB7 System package");
    // The same answer when run directly, and nothing left in the temporary folder.
    EXPECT_EQ(tool.version(system, YTDLP::probeTimeout), v);
    EXPECT_TRUE(test::folderNames(config.processOptions.temporaryFolder).empty());
}
