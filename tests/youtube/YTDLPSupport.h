#pragma once
// A scratch tree with the four places yt-dlp is looked for, and fake tools for them.
#include <string>

#include "FakeTool.h"
#include "youtube/YTDLP.h"

namespace velmorant::test {

struct ToolTree {
    TemporaryFolder folder;
    YTDLP::Configuration config;

    ToolTree() {
        const auto root = folder.path();
        config.appManagedURL = root / "data" / "velmorant" / "bin" / "yt-dlp";
        config.candidates = {config.appManagedURL, root / "usr-local" / "yt-dlp", root / "usr" / "yt-dlp",
                             root / "home" / ".local" / "bin" / "yt-dlp"};
        config.jsRuntimeCandidates = {root / "usr-local" / "deno", root / "home" / ".deno" / "bin" / "deno"};
        config.temporaryFolder = root / "tmp";
        config.processOptions.temporaryFolder = root / "tmp";
        std::filesystem::create_directories(root / "tmp");
    }
    std::filesystem::path path(const std::string& name) const { return folder.path() / name; }
    std::filesystem::path runLog() const { return path("runs.log"); }

    /// A fake yt-dlp at `at`: logs every run's arguments (one line per run) to `runLog()`,
    /// answers "--version" with `version` and `versionExit`, and otherwise runs `body`.
    std::filesystem::path fakeTool(const std::filesystem::path& at, const std::string& version, int versionExit = 0,
                                   const std::string& body = "exit 0") const {
        return writeScript(at, "echo \"$0 $*\" >> '" + runLog().string() + "'\n" +
                                   "case \" $* \" in *\" --version \"*) printf '%s\\n' '" + version + "'; exit " +
                                   std::to_string(versionExit) + ";; esac\n" + body);
    }
};

}  // namespace velmorant::test
