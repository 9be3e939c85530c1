/*
 * Runs an external tool in its own process group and working folder and delivers its output and
 * exit code, or an error if it was cancelled or timed out. `spawn` starts the child; then one
 * thread, detached by `start` or the caller's own in `run`, goes through `readPipes`, which drains
 * the pipes, reaps the child and calls the completion through `finish`. Timeouts and cancellation
 * only set flags and signal the group. `lock_` orders those signals against the reap, so a process
 * id is not signalled once the kernel may reuse it.
 */
#include "youtube/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

#include "base/Cancellation.h"
#include "base/HostTime.h"
#include "base/SerialQueue.h"
#include "base/Utf8.h"
#include "base/Uuid.h"
#include "youtube/YTDLP.h"
#include "youtube/YTDLPError.h"

namespace velmorant {

namespace {

// Guards the set in `running`. `reap` takes it while holding `lock_`, so code holding this lock
// must not take a child's `lock_`.
std::mutex registryLock;
std::set<pid_t>& running() {
    static std::set<pid_t> pids;
    return pids;
}

SerialQueue& sharedTimerQueue() {
    // Lives as long as the process: timers of children still running at exit stay valid.
    static SerialQueue* queue = new SerialQueue("com.torvanel.Velmorant.ytdlp.timer", SerialQueue::Priority::utility);
    return *queue;
}

void closeFD(int fd) {
    if (fd >= 0) ::close(fd);
}

/// Owns what `start` opened until the child owns it.
struct SpawnResources {
    std::filesystem::path workingFolder;
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};

    void closeAll() {
        for (int* fd : {&out[0], &out[1], &err[0], &err[1]}) {
            closeFD(*fd);
            *fd = -1;
        }
    }
    void removeFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(workingFolder, ignored);
    }
};

// The pointers lead into `strings`, which must outlive the result and stay unchanged; the closing
// null is what posix_spawn needs to find the end.
std::vector<char*> cStrings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::filesystem::path ChildProcess::temporaryFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // A relative path is refused because the child gets this value too and would resolve it
    // against its own working folder.
    if (tmp && *tmp && std::filesystem::path(tmp).is_absolute()) return tmp;
    return "/tmp";
}

std::filesystem::path ChildProcess::homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home && std::filesystem::path(home).is_absolute()) return home;
    struct passwd entry {};
    struct passwd* found = nullptr;
    // Holds the strings that `entry` points to, so the folder is converted to a path before this
    // goes.
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/";
}

// The child gets exactly these four variables and inherits nothing else from this process's
// environment.
std::vector<std::string> ChildProcess::environment() {
    const char* lang = std::getenv("LANG");
    return {
        "PATH=" + YTDLP::searchPath(),
        "HOME=" + homeFolder().string(),
        // "en_US.UTF-8" need not exist here; C.UTF-8 always does.
        "LANG=" + std::string(lang && *lang ? lang : "C.UTF-8"),
        "TMPDIR=" + temporaryFolder().string(),
    };
}

ChildProcess::ChildProcess(Private, pid_t pid, int stdoutFD, int stderrFD, int exitFD, LineHandler onStdoutLine,
                           Completion completion, SerialQueue* timerQueue)
    : pid_(pid),
      pipeFDs_{stdoutFD, stderrFD},
      exitFD_(exitFD),
      timerQueue_(timerQueue),
      onStdoutLine_(std::move(onStdoutLine)),
      completion_(std::move(completion)) {}

// The pipe ends are not closed here but at the end of `readPipes`.
ChildProcess::~ChildProcess() { closeFD(exitFD_); }

// The caller must run `readPipes` on the result exactly once: that call reaps the child, closes
// the pipes and triggers the completion.
std::shared_ptr<ChildProcess> ChildProcess::spawn(const std::filesystem::path& executable,
                                                  const std::vector<std::string>& arguments, double timeout,
                                                  LineHandler onStdoutLine, Completion completion,
                                                  const Options& options) {
    SpawnResources res;
    const auto tmp = options.temporaryFolder.empty() ? temporaryFolder() : options.temporaryFolder;
    res.workingFolder = tmp / (std::string(workingFolderPrefix) + Uuid::random().toString());
    // mkdir fails on an existing path, so the folder is known to be new, and mode 0700 keeps other
    // users out of it.
    if (::mkdir(res.workingFolder.c_str(), 0700) != 0) throw YTDLPError::spawnFailed("no working directory");

    if (::pipe2(res.out, O_CLOEXEC) != 0 || ::pipe2(res.err, O_CLOEXEC) != 0) {
        // If only the second pipe2 failed, this closes the first pair; entries still at -1 are
        // skipped.
        res.closeAll();
        res.removeFolder();
        throw YTDLPError::spawnFailed("no pipe");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // File actions run in the order added. The duplicates lose the close-on-exec flag and survive
    // into the tool, and closing from 3 upwards has to come last because these two steps still
    // need the pipe ends.
    posix_spawn_file_actions_adddup2(&actions, res.out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, res.err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, res.workingFolder.c_str());
    // Every descriptor is opened close-on-exec here; this also keeps out what other code
    // in the process opened without the flag.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // Group 0 means a new group whose id is the child's pid, so a kill on -pid reaches the tool
    // and its helpers but not this process.
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t mask;
    sigemptyset(&mask);
    // Blocked and ignored signals are inherited across exec. Without the empty mask and the
    // defaults below, a SIGTERM blocked or ignored here would not stop the tool either.
    posix_spawnattr_setsigmask(&attributes, &mask);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD}) sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<std::string> argv{executable.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = environment();
    auto argvC = cStrings(argv);
    auto envpC = cStrings(envp);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argvC.data(), envpC.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // As long as this process held a write end, reading would not reach end of file after the
    // child is gone.
    closeFD(res.out[1]);
    closeFD(res.err[1]);
    res.out[1] = res.err[1] = -1;
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (rc != 0) {
        res.closeAll();
        res.removeFolder();
        throw YTDLPError::spawnFailed(std::strerror(rc));
    }

    {
        std::lock_guard g(registryLock);
        running().insert(pid);
    }
    // Readable once the child has exited; without it (old kernels) the exit is polled.
    const int exitFD = int(::syscall(SYS_pidfd_open, pid, 0));
    auto folder = res.workingFolder;
    // The folder is deleted before the completion runs, so whatever the tool left there cannot be
    // picked up from the completion.
    auto wrapped = [folder, completion = std::move(completion)](Result result) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (completion) completion(std::move(result));
    };
    auto child = std::make_shared<ChildProcess>(Private{}, pid, res.out[0], res.err[0], exitFD,
                                                std::move(onStdoutLine), std::move(wrapped),
                                                options.timerQueue ? options.timerQueue : &sharedTimerQueue());
    // Zero or a negative timeout means no limit. The timer takes a weak reference to the child, so
    // it can be set only once a shared_ptr owns it.
    if (timeout > 0) child->scheduleTimeout(timeout);
    return child;
}

// The thread holds its own reference, so the child is read to its end even if the caller drops the
// result. The line handler and the completion run on that thread.
std::shared_ptr<ChildProcess> ChildProcess::start(const std::filesystem::path& executable,
                                                  const std::vector<std::string>& arguments, double timeout,
                                                  LineHandler onStdoutLine, Completion completion,
                                                  const Options& options) {
    auto child = spawn(executable, arguments, timeout, std::move(onStdoutLine), std::move(completion), options);
    // One thread per child reads both pipes in order, sees the exit through the process
    // descriptor, reaps the child and calls the completion.
    std::thread([child] {
        pthread_setname_np(pthread_self(), "yt-dlp wait");
        child->readPipes();
    }).detach();
    return child;
}

// Since this is noexcept, an exception leaving the line handler or the completion ends the whole
// process.
void ChildProcess::readPipes() noexcept {
    using Clock = std::chrono::steady_clock;
    std::vector<char> chunk(64 * 1024);
    bool open[2] = {true, true};
    std::optional<int32_t> code;
    // After the exit: give up on pipes that stay open once a second passed with nothing read
    // and nothing waiting, or 10 s after the exit (a process outside the group holds them).
    Clock::time_point deadline;
    while (open[0] || open[1]) {
        // poll skips negative descriptors, which is how ended pipes and an exit already seen drop
        // out without moving the indexes.
        pollfd fds[3] = {{open[0] ? pipeFDs_[0] : -1, POLLIN, 0},
                         {open[1] ? pipeFDs_[1] : -1, POLLIN, 0},
                         {code ? -1 : exitFD_, POLLIN, 0}};
        // Milliseconds: 1000 to notice silence after the exit, 10 to poll for the exit without a
        // process descriptor, otherwise no limit.
        const int timeout = code ? 1000 : exitFD_ < 0 ? 10 : -1;
        const int ready = ::poll(fds, 3, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (!code && (fds[2].revents || (exitFD_ < 0 && hasExited()))) {
            code = reap();
            deadline = Clock::now() + std::chrono::seconds(10);
        }
        if (ready == 0 && code) {
            if (Clock::now() >= deadline || !bytesWaiting()) break;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed write end may show up as POLLHUP without POLLIN, and the read is still
            // needed to see the end of file.
            if (!open[i] || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(pipeFDs_[i], chunk.data(), chunk.size());
            if (n > 0) {
                append(chunk.data(), size_t(n), i == 0);
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                open[i] = false;
                if (i == 0) flushLine(true);
            }
        }
        // Also checked after a successful read, since a process that keeps writing would never let
        // poll run into its timeout.
        if (code && Clock::now() >= deadline) break;
    }
    if (open[0]) flushLine(true);
    // Both pipes ended before the child did (it closed them and goes on): wait for its exit.
    if (!code) code = reap();
    closeFD(pipeFDs_[0]);
    closeFD(pipeFDs_[1]);
    finish(*code);
}

bool ChildProcess::hasExited() const {
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 while the child is still running and leaves si_pid at 0,
    // hence the comparison. WNOWAIT keeps the exit status for `reap`.
    return ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == pid_;
}

int32_t ChildProcess::reap() {
    siginfo_t info{};
    // Waits without `lock_`, so that `cancel` and the timeout can still signal a running child,
    // and leaves the zombie in place so its pid stays reserved.
    while (::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::lock_guard g(lock_);
    // The exited leader still holds its group id, so this reaches only our group: it ends
    // what the tool started and would keep the pipes open.
    ::kill(-pid_, SIGKILL);
    {
        std::lock_guard r(registryLock);
        // Has to come before waitpid frees the pid; otherwise `killAllRunning` could hit an
        // unrelated process that was given the same number.
        running().erase(pid_);
    }
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, 0);
    } while (r < 0 && errno == EINTR);
    reaped_ = true;
    // A status that could not be collected is a failure, never success.
    if (r != pid_) return -1;
    // Follows the shell's convention: an exit with 3 gives 3, an end by SIGKILL (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::append(const char* data, size_t size, bool isStdout) {
    auto& buffer = isStdout ? stdoutData_ : stderrData_;
    // The buffer may pass the cap by one chunk; later chunks are dropped.
    if (buffer.size() < outputCap) buffer.insert(buffer.end(), data, data + size);
    // The line handler still gets output that the capped buffer dropped.
    if (isStdout && onStdoutLine_) {
        lineBuffer_.append(data, size);
        flushLine(false);
    }
}

// Delivers the complete lines in `lineBuffer_` and keeps the rest. For "a\r\nb" the handler gets
// "a", the empty piece between the two breaks is skipped, and "b" waits with `lineScanned_` at 1
// until more arrives or `final` is set.
void ChildProcess::flushLine(bool final) {
    if (!onStdoutLine_) return;
    const std::string_view pending(lineBuffer_);
    size_t start = 0;
    // Bytes before `lineScanned_` were looked at before and hold no break.
    size_t from = lineScanned_;
    while (true) {
        size_t end = pending.find_first_of("\r\n", from);
        const bool isBreak = end != std::string_view::npos && end - start <= lineCap;
        // A line that reaches the cap without a break is delivered as it stands.
        if (!isBreak) end = pending.size() - start >= lineCap ? start + lineCap : std::string_view::npos;
        if (end == std::string_view::npos) break;
        if (end > start) onStdoutLine_(decodeUTF8(pending.substr(start, end - start)));
        // A break character is consumed, while a cut at the cap loses nothing because the next
        // piece starts at that very byte.
        start = isBreak ? end + 1 : end;
        from = start;
    }
    if (final && start < pending.size()) {
        onStdoutLine_(decodeUTF8(pending.substr(start)));
        start = pending.size();
    }
    lineBuffer_.erase(0, start);
    lineScanned_ = lineBuffer_.size();
}

bool ChildProcess::bytesWaiting() const {
    for (int fd : pipeFDs_) {
        int count = 0;
        if (::ioctl(fd, FIONREAD, &count) == 0 && count > 0) return true;
    }
    return false;
}

void ChildProcess::finish(int32_t code) {
    bool timedOut, cancelled;
    {
        std::lock_guard g(lock_);
        timedOut = timedOut_;
        cancelled = cancelled_;
    }
    if (finished_ || !completion_) return;
    finished_ = true;
    // Moved out before the call, so the completion runs at most once and what it captured is
    // released when this returns.
    auto completion = std::move(completion_);
    completion_ = nullptr;
    Result result;
    // Cancellation outranks a timeout, and either one replaces the output even if the tool had
    // exited with 0.
    if (cancelled) result.error = std::make_exception_ptr(CancellationError());
    else if (timedOut) result.error = std::make_exception_ptr(YTDLPError::timedOut());
    else result.output = Output{std::move(stdoutData_), std::move(stderrData_), code};
    completion(std::move(result));
}

void ChildProcess::scheduleTimeout(double seconds) {
    // A weak reference, so a pending timer does not keep a finished child alive until it fires.
    std::weak_ptr<ChildProcess> weak = weak_from_this();
    timerQueue_->asyncAfter(HostTime::fromSeconds(seconds), [weak] {
        auto child = weak.lock();
        if (!child) return;
        {
            std::lock_guard g(child->lock_);
            // A child already reaped in time must not be marked as timed out, even if `finish` has
            // not run yet.
            if (child->reaped_) return;
            child->timedOut_ = true;
        }
        child->terminateGroup();
    });
}

void ChildProcess::cancel() {
    {
        std::lock_guard g(lock_);
        // Set even after the reap: if `finish` has not read the flag yet, the result still becomes
        // a CancellationError.
        cancelled_ = true;
    }
    terminateGroup();
}

void ChildProcess::terminateGroup() {
    {
        std::lock_guard g(lock_);
        // Timeout and cancellation may both arrive here; the first sends SIGTERM and starts the
        // countdown to SIGKILL, the other does nothing.
        if (reaped_ || terminating_) return;
        terminating_ = true;
        ::kill(-pid_, SIGTERM);
    }
    std::weak_ptr<ChildProcess> weak = weak_from_this();
    timerQueue_->asyncAfter(HostTime::fromSeconds(killDelaySeconds), [weak] {
        auto child = weak.lock();
        if (!child) return;
        std::lock_guard g(child->lock_);
        if (!child->reaped_) ::kill(-child->pid_, SIGKILL);
    });
}

// Only signals; each child's reading thread still reaps it. As no flag is set, a tool killed this
// way reports output with code 137, not an error.
void ChildProcess::killAllRunning() {
    std::lock_guard g(registryLock);
    for (pid_t pid : running()) ::kill(-pid, SIGKILL);
}

// Stays true for a child that has exited until `reap` removes it.
bool ChildProcess::isRunning(pid_t pid) {
    std::lock_guard g(registryLock);
    return running().count(pid) > 0;
}

namespace {

/// Cancellation that arrives before the child exists is applied once it does.
struct Holder {
    std::mutex lock;
    std::shared_ptr<ChildProcess> child;
    bool cancelled = false;
};

// Relies on `finish` setting either the error or the output.
ChildProcess::Output outputOrThrow(ChildProcess::Result result) {
    if (result.error) std::rethrow_exception(result.error);
    return std::move(*result.output);
}

}  // namespace

ChildProcess::Output ChildProcess::run(const std::filesystem::path& executable,
                                       const std::vector<std::string>& arguments, double timeout,
                                       LineHandler onStdoutLine, std::stop_token stop, const Options& options) {
    auto holder = std::make_shared<Holder>();
    // If stop was already requested, the callback runs right here, before there is a child, and
    // only leaves the flag.
    std::stop_callback onStop(stop, [holder] {
        std::shared_ptr<ChildProcess> child;
        {
            std::lock_guard g(holder->lock);
            holder->cancelled = true;
            child = holder->child;
        }
        if (child) child->cancel();
    });
    // The completion may write to this local by reference because it runs inside `readPipes` on
    // this same thread, before `run` returns.
    std::optional<Result> result;
    // The caller waits anyway, so its own thread does the reading: a thread of its own per
    // child would cost a start and a hand-over, each a wait for a free core on a busy machine.
    auto child = spawn(executable, arguments, timeout, std::move(onStdoutLine),
                       [&result](Result r) { result = std::move(r); }, options);
    bool cancelled;
    {
        std::lock_guard g(holder->lock);
        holder->child = child;
        // Storing the child and reading the flag under one lock means that either the callback
        // sees the child or this sees the flag, so a stop request is not lost in between.
        cancelled = holder->cancelled;
    }
    if (cancelled) child->cancel();
    child->readPipes();
    return outputOrThrow(std::move(*result));
}

ChildProcess::Output ChildProcess::runSync(const std::filesystem::path& executable,
                                           const std::vector<std::string>& arguments, double timeout,
                                           const Options& options) {
    // An empty stop token never fires, so only the timeout or `killAllRunning` can cut this call
    // short from within this class.
    return run(executable, arguments, timeout, {}, {}, options);
}

}  // namespace velmorant
