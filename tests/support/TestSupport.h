#pragma once
// Helpers shared by the module tests.
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/AppLog.h"

namespace velmorant::test {

/// A fresh folder under the system temp folder, removed with its contents at destruction.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Log messages made since construction (all levels), read from the shared log.
class LogCapture {
public:
    LogCapture();
    std::vector<LogEntry> entries() const;
    std::vector<std::string> messages() const;
    bool contains(const std::string& message) const;

private:
    Date since_;
};

/// The file's whole content as bytes; empty when it cannot be read.
std::string readText(const std::filesystem::path& path);
/// Makes the file's folder if needed and writes `text` as the file's whole content.
void writeText(const std::filesystem::path& path, const std::string& text);

/// What `command` (run by the shell) writes to its standard output.
std::string commandOutput(const std::string& command);

/// The number of packets of the first video stream of `movie`, as ffprobe counts them.
int ffprobeVideoPacketCount(const std::filesystem::path& movie);

/// Fields of the first video stream of `movie` (`entries`: ffprobe's names, e.g.
/// "color_space,field_order") as the movie's own header gives them (no picture is decoded),
/// each name with its value; empty when ffprobe cannot read it.
std::map<std::string, std::string> ffprobeVideoHeader(const std::filesystem::path& movie, const std::string& entries);

/// A folder of fixtures made once per machine and user: every test runs in a process of its own
/// and parallel processes race to make them, so each makes its own in a scratch folder and
/// renames it in place; the first complete one wins. `make` fills the folder and says whether
/// everything in it came out right; a failed attempt is tried once more (a tool killed on a
/// loaded machine), then the error is returned in `error` and the path is empty.
std::filesystem::path sharedFixtureFolder(const std::string& name,
                                          const std::function<bool(const std::filesystem::path&, std::string&)>& make,
                                          std::string* error = nullptr);

/// Polls `condition` every millisecond for up to `timeoutMs`; true when it became true.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000);

/// A starved machine, as an operator's busy computer is: one thread per core spinning at full
/// speed until destruction.
class BusyCores {
public:
    explicit BusyCores(unsigned threads = 0);  // 0: one per core
    ~BusyCores();
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace velmorant::test
