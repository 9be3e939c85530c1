/*
 * Checks the trace switch from its arguments to the written line. configFrom decides whether
 * tracing is on and which file it goes to, traceLine formats the time and the message, and write
 * sends the finished line to a stream and, if one is configured, to the file. Output goes to
 * temporary files that are read back, so the tests compare exact text.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/DebugTrace.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {


// Reads from the start whatever position the writer left, in pieces of up to 256 bytes, until
// fread returns 0. The stream stays open and the caller closes it.
std::string captured(std::FILE* stream) {
    std::rewind(stream);
    std::string text;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, stream)) text.append(buffer, n);
    return text;
}

TEST(DebugTrace, ArgumentsDecideWhetherAndWhereToTrace) {
    using Args = std::vector<std::string>;
    // A file path alone does not switch tracing on; that takes the --trace argument.
    EXPECT_FALSE(DebugTrace::configFrom(Args{"app", "--trace-file", "/tmp/t"}).enabled);
    auto alone = DebugTrace::configFrom(Args{"app", "--trace"});
    EXPECT_TRUE(alone.enabled);
    EXPECT_FALSE(alone.fileURL);
    EXPECT_FALSE(DebugTrace::configFrom(Args{"app", "--trace", "--trace-file"}).fileURL);
    // With the path given twice the first one wins, and it may stand ahead of --trace.
    auto two = DebugTrace::configFrom(Args{"app", "--trace-file", "/tmp/first", "--trace", "--trace-file", "/tmp/second"});
    EXPECT_EQ(two.fileURL, std::filesystem::path("/tmp/first"));
    auto relative = DebugTrace::configFrom(Args{"app", "--trace", "--trace-file", "t.log"});
    ASSERT_TRUE(relative.fileURL);
    EXPECT_EQ(*relative.fileURL, std::filesystem::current_path() / "t.log");
}

TEST(DebugTrace, LineCarriesSecondsThatReadBackToTheSameDouble) {
    // Doubles near 1754000000 lie about 0.00000024 apart, so six decimals would not always read
    // back to the same value.
    for (double seconds : {1754000000.123456789, 1754000000.0, 1754000000.5, 0.1}) {
        const std::string line = DebugTrace::traceLine(seconds, "app init");
        ASSERT_TRUE(line.starts_with("[trace ")) << line;
        ASSERT_TRUE(line.ends_with("] app init\n")) << line;
        // The prefix "[trace " is 7 characters long, so the figure starts at index 7 and ends
        // before the closing bracket.
        const std::string figure = line.substr(7, line.find(']') - 7);
        EXPECT_EQ(figure.find('e'), std::string::npos) << figure;
        double back = 0;
        std::from_chars(figure.data(), figure.data() + figure.size(), back);
        EXPECT_EQ(back, seconds) << figure;
    }
}

TEST(DebugTrace, FirstLineCreatesTheFileLaterLinesAppendAndNothingIsReplaced) {
    test::TemporaryFolder folder;
    const auto path = folder.path() / "trace.log";
    DebugTrace::Config config{true, path};
    // Takes the place of stderr, so that what was written there can be read back.
    std::FILE* err = std::tmpfile();
    DebugTrace::write(config, "[trace 1] a\n", err);
    DebugTrace::write(config, "[trace 2] b\n", err);
    EXPECT_EQ(test::readText(path), "[trace 1] a\n[trace 2] b\n");
    EXPECT_EQ(captured(err), "[trace 1] a\n[trace 2] b\n");
    std::fclose(err);

    // A path that cannot be opened for appending (a folder) is left as it is: stderr only.
    std::filesystem::create_directory(folder.path() / "dir");
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the trace is tried.
    std::ofstream(folder.path() / "dir" / "kept") << "kept";
    DebugTrace::Config intoFolder{true, folder.path() / "dir"};
    DebugTrace::write(intoFolder, "[trace 3] c\n", nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "dir"));
    EXPECT_EQ(test::readText(folder.path() / "dir" / "kept"), "kept");

    // An existing file that is not writable keeps its content.
    const auto locked = folder.path() / "locked.log";
    std::ofstream(locked) << "old\n";
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    DebugTrace::write(DebugTrace::Config{true, locked}, "[trace 4] d\n", nullptr);
    // Write permission is given back before the check, whatever the outcome of the write.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    // Root may write in spite of the permission bits, so the check holds only for other users.
    if (::geteuid() != 0) EXPECT_EQ(test::readText(locked), "old\n");
}

}  // namespace
}  // namespace velmorant
