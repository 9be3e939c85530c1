/*
 * Finds a program on PATH, runs it as a child process and gives back what it printed. Both
 * wrappers go through runTool, which looks the program up with findTool and turns a missing tool,
 * a failed start and a bad exit into the same empty result. The wrappers turn that into an
 * exception.
 */
#include "MediaTools.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/TestSupport.h"

extern char** environ;

namespace velmorant::test {

std::string findTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        auto candidate = std::filesystem::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

std::optional<std::string> runTool(const std::string& name, const std::vector<std::string>& arguments) {
    const auto program = findTool(name);
    if (program.empty()) return std::nullopt;
    static TemporaryFolder outputs;
    const auto output = outputs.path() / (std::to_string(::getpid()) + "-" + std::to_string(std::rand()) + ".out");
    std::vector<std::string> all{program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of `all`, so they are taken once it is complete; a
    // later insertion could move the strings.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error joins the file after descriptor 1 is opened. Sharing one offset, the two
    // streams append instead of overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    // A signal can interrupt the wait; without the retry the output could be read before the child
    // ends.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(output, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::filesystem::remove(output);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return text;
}

void ffmpeg(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    if (!runTool("ffmpeg", all)) throw std::runtime_error("ffmpeg failed");
}

nlohmann::json ffprobe(const std::filesystem::path& file) {
    // "-v error" keeps ffprobe's banner out of the text, where it would break the JSON parse.
    auto text = runTool("ffprobe", {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", file.string()});
    if (!text) throw std::runtime_error("ffprobe failed on " + file.string());
    return nlohmann::json::parse(*text);
}

}  // namespace velmorant::test
