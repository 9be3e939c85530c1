#pragma once
// Runs one command-line tool as a child process and hands back what it wrote. The only place
// that spawns children: each gets its own process group, /dev/null as input, its output and
// errors through two pipes (each collected up to 64 MiB), a private working folder removed
// afterwards, exactly four environment entries, optional line-by-line delivery of its output,
// an optional timeout, and termination of the whole group on cancellation. The application's
// quit path calls `killAllRunning()`.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace velmorant {

class SerialQueue;

/// What tests replace in a child process run.
struct ChildProcessOptions {
    /// Runs the timeout and the delayed SIGKILL; null: a shared utility queue on the system
    /// clock. Must outlive the run.
    SerialQueue* timerQueue = nullptr;
    /// Where the working folder is made; empty: the user's temporary folder.
    std::filesystem::path temporaryFolder;
};

class ChildProcess : public std::enable_shared_from_this<ChildProcess> {
public:
    struct Output {
        std::vector<uint8_t> stdout;
        std::vector<uint8_t> stderr;
        /// The exit status (0 … 255), 128 + the signal number when a signal ended the child, or
        /// -1 when the status could not be collected.
        int32_t exitCode = 0;
    };
    /// A finished run: the output, or the error (`YTDLPError`, `CancellationError`).
    struct Result {
        std::optional<Output> output;
        std::exception_ptr error;
    };
    using LineHandler = std::function<void(const std::string& line)>;
    using Completion = std::function<void(Result result)>;

    using Options = ChildProcessOptions;

    static constexpr size_t outputCap = 64u << 20;
    /// A line longer than this without a break is delivered in pieces of this size.
    static constexpr size_t lineCap = 1u << 20;
    static constexpr double killDelaySeconds = 3.0;
    static constexpr const char* workingFolderPrefix = "velmorant-ytdlp-";

    /// Runs `executable` with `arguments` (passed unchanged after argument 0, never through a
    /// shell) and blocks until it has finished. `timeout` ≤ 0: none. `onStdoutLine` runs on the
    /// calling thread, which reads the child's output, in order. A non-zero exit is not an error here. Throws
    /// `YTDLPError::spawnFailed`, `YTDLPError::timedOut`, or `CancellationError` when `stop`
    /// was requested (also before the child existed).
    static Output run(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                      double timeout, LineHandler onStdoutLine = {}, std::stop_token stop = {},
                      const Options& options = {});
    /// The same without line delivery or cancellation.
    static Output runSync(const std::filesystem::path& executable, const std::vector<std::string>& arguments,
                          double timeout, const Options& options = {});
    /// Spawns the child and returns at once; `completion` runs exactly once, on the child's I/O
    /// thread, after the working folder is gone. Throws `YTDLPError::spawnFailed`.
    static std::shared_ptr<ChildProcess> start(const std::filesystem::path& executable,
                                               const std::vector<std::string>& arguments, double timeout,
                                               LineHandler onStdoutLine, Completion completion,
                                               const Options& options = {});

    /// SIGKILL to the group of every child not yet reaped. Neither waits nor changes the registry.
    static void killAllRunning();
    /// Whether `pid` is a child that was spawned here and is not yet reaped.
    static bool isRunning(pid_t pid);
    /// "PATH=…", "HOME=…", "LANG=…", "TMPDIR=…", in this order.
    static std::vector<std::string> environment();
    /// $TMPDIR when it is an absolute path, else /tmp.
    static std::filesystem::path temporaryFolder();
    /// $HOME when it is an absolute path, else the password database's entry.
    static std::filesystem::path homeFolder();

    pid_t pid() const { return pid_; }
    /// Ends the run with `CancellationError`: the group gets SIGTERM, and SIGKILL 3 s later.
    void cancel();

    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

private:
    struct Private {};

public:
    ChildProcess(Private, pid_t pid, int stdoutFD, int stderrFD, int exitFD, LineHandler onStdoutLine,
                 Completion completion, SerialQueue* timerQueue);

private:
    /// `start` without the thread: the caller runs `readPipes()`.
    static std::shared_ptr<ChildProcess> spawn(const std::filesystem::path& executable,
                                               const std::vector<std::string>& arguments, double timeout,
                                               LineHandler onStdoutLine, Completion completion,
                                               const Options& options);
    /// Reads both pipes until they end (or the drain after the exit gives up), reaps the child
    /// and calls the completion. A line handler that throws ends the program, as it would on
    /// the thread of `start`.
    void readPipes() noexcept;
    bool hasExited() const;
    int32_t reap();
    void append(const char* data, size_t size, bool isStdout);
    void flushLine(bool final);
    bool bytesWaiting() const;
    void finish(int32_t code);
    void terminateGroup();
    void scheduleTimeout(double seconds);

    const pid_t pid_;
    const int pipeFDs_[2];
    const int exitFD_;  // pidfd, or -1
    SerialQueue* const timerQueue_;

    // Guards reaped, terminating, timedOut and cancelled.
    std::mutex lock_;
    bool reaped_ = false;
    bool terminating_ = false;
    bool timedOut_ = false;
    bool cancelled_ = false;

    // Touched by the child's own thread only.
    std::vector<uint8_t> stdoutData_;
    std::vector<uint8_t> stderrData_;
    std::string lineBuffer_;
    size_t lineScanned_ = 0;
    LineHandler onStdoutLine_;
    Completion completion_;
    bool finished_ = false;
};

}  // namespace velmorant
