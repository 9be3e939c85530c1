#pragma once
// A peer program started by a test: in its own process group, standard input from a pipe the
// test writes, standard output and error into files. Killed with its group when it goes.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "ingest/srt/SRTBytes.h"

namespace velmorant::test {

class PeerProcess {
public:
    /// The full path of a program on PATH, or none.
    static std::optional<std::string> find(std::string_view name);

    PeerProcess(const std::vector<std::string>& arguments, const std::filesystem::path& outputPath,
                const std::filesystem::path& errorPath);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool started() const { return pid_ > 0; }
    /// The write end of the program's standard input (non-blocking), or -1 once closed.
    int inputFD() const { return input_; }
    void closeInput();
    /// The exit status once the program has ended within `timeout`, else none.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::optional<int> status_;
};

/// Writes all of `bytes` to a non-blocking descriptor (a peer's input), waiting while it is
/// full; false when the write fails.
bool writeAll(int fd, SRT::ByteView bytes);

/// Reads a whole file; empty when it does not exist.
SRT::Bytes readFile(const std::filesystem::path& path);

}  // namespace velmorant::test
