#include "support/TestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

namespace velmorant::test {

TemporaryFolder::TemporaryFolder() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("velmorant-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        if (std::filesystem::create_directory(path_)) break;
    }
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

LogCapture::LogCapture() : since_(std::chrono::system_clock::now()) {
    AppLog::shared().setMirrorEnabled(false);
}

std::vector<LogEntry> LogCapture::entries() const {
    auto all = AppLog::shared().entries(LogLevel::debug, AppLog::capacity);
    std::vector<LogEntry> out;
    for (auto& e : all)
        if (e.date >= since_) out.push_back(e);
    return out;
}

std::vector<std::string> LogCapture::messages() const {
    std::vector<std::string> out;
    for (auto& e : entries()) out.push_back(e.message);
    return out;
}

bool LogCapture::contains(const std::string& message) const {
    auto m = messages();
    return std::find(m.begin(), m.end(), message) != m.end();
}

std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

int ffprobeVideoPacketCount(const std::filesystem::path& movie) {
    const std::string lines = commandOutput("ffprobe -v error -select_streams v:0 -show_entries packet=pts -of csv=p=0 '" +
                                            movie.string() + "'");
    return int(std::count(lines.begin(), lines.end(), '\n'));
}

std::map<std::string, std::string> ffprobeVideoHeader(const std::filesystem::path& movie, const std::string& entries) {
    std::istringstream lines(commandOutput("ffprobe -v error -nofind_stream_info -select_streams v:0 -show_entries stream=" +
                                           entries + " -of default=nw=1 '" + movie.string() + "'"));
    std::map<std::string, std::string> out;
    for (std::string line; std::getline(lines, line);)
        if (auto at = line.find('='); at != std::string::npos) out[line.substr(0, at)] = line.substr(at + 1);
    return out;
}

std::filesystem::path sharedFixtureFolder(const std::string& name,
                                          const std::function<bool(const std::filesystem::path&, std::string&)>& make,
                                          std::string* error) {
    const auto temp = std::filesystem::temp_directory_path();
    const auto shared = temp / (name + "-" + std::to_string(::getuid()));
    if (std::filesystem::exists(shared / "complete")) return shared;
    std::string failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto scratch = temp / (name + "-" + std::to_string(::getpid()));
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
        std::filesystem::create_directories(scratch);
        failure.clear();
        if (!make(scratch, failure)) {
            std::filesystem::remove_all(scratch, ignored);
            continue;
        }
        std::ofstream(scratch / "complete") << "1";
        std::error_code renamed;
        std::filesystem::rename(scratch, shared, renamed);
        if (renamed) std::filesystem::remove_all(scratch, ignored);  // another process was first
        if (std::filesystem::exists(shared / "complete")) return shared;
        failure = "the fixtures could not be moved to " + shared.string();
    }
    if (error) *error = failure;
    return {};
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

BusyCores::BusyCores(unsigned threads) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < threads; ++i)
        threads_.emplace_back([this] {
            volatile uint64_t spin = 0;
            while (!stop_.load(std::memory_order_relaxed)) spin = spin + 1;
        });
}

BusyCores::~BusyCores() {
    stop_ = true;
    for (auto& t : threads_) t.join();
}

}  // namespace velmorant::test
