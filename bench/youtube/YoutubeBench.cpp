// Spawning and reaping a child, collecting its output, hashing a download and a cached tool
// search; each beside the bare system calls or OpenSSL call doing the same work.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "diagnostics/AppLog.h"
#include "youtube/ChildProcess.h"
#include "youtube/YTDLP.h"

extern char** environ;

namespace velmorant {
namespace {

constexpr size_t hundredMiB = 100u << 20;
// 100 MiB of 1024-byte lines.
const char* linesCommand = "yes \"$(head -c 1023 /dev/zero | tr '\\0' 'x')\" | head -c 104857600";

/// A scratch folder for the benchmark's files.
struct Scratch {
    std::filesystem::path path;
    Scratch() {
        char name[] = "/tmp/velmorant-bench-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

void BM_ChildProcess_SpawnTrue(benchmark::State& state) {
    for (auto _ : state) {
        auto out = ChildProcess::runSync("/bin/true", {}, 0);
        benchmark::DoNotOptimize(out.exitCode);
    }
}
BENCHMARK(BM_ChildProcess_SpawnTrue)->UseRealTime();

void BM_PosixSpawn_SpawnTrue(benchmark::State& state) {
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    for (auto _ : state) {
        pid_t pid;
        ::posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ);
        int status = 0;
        ::waitpid(pid, &status, 0);
        benchmark::DoNotOptimize(status);
    }
}
BENCHMARK(BM_PosixSpawn_SpawnTrue)->UseRealTime();

void BM_Popen_SpawnTrue(benchmark::State& state) {
    for (auto _ : state) {
        FILE* f = ::popen("/bin/true", "r");
        benchmark::DoNotOptimize(::pclose(f));
    }
}
BENCHMARK(BM_Popen_SpawnTrue)->UseRealTime();

/// range(0): 1 with a line callback.
void BM_ChildProcess_Stdout100MiB(benchmark::State& state) {
    const bool lines = state.range(0) != 0;
    size_t count = 0;
    for (auto _ : state) {
        ChildProcess::LineHandler handler;
        if (lines) handler = [&](const std::string& line) { count += line.size() > 0; };
        auto out = ChildProcess::run("/bin/sh", {"-c", linesCommand}, 0, handler);
        benchmark::DoNotOptimize(out.stdout.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * hundredMiB));
    state.counters["lines"] = double(count) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_ChildProcess_Stdout100MiB)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

/// The same producer read by a bare posix_spawn + blocking read loop that keeps nothing.
void BM_PosixSpawn_ReadLoop100MiB(benchmark::State& state) {
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(linesCommand), nullptr};
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        int fds[2];
        ::pipe2(fds, O_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        pid_t pid;
        ::posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        size_t total = 0;
        for (ssize_t n; (n = ::read(fds[0], buffer.data(), buffer.size())) > 0;) total += size_t(n);
        ::close(fds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * hundredMiB));
}
BENCHMARK(BM_PosixSpawn_ReadLoop100MiB)->UseRealTime()->Unit(benchmark::kMillisecond);

constexpr size_t thirtyMB = 30'000'000;

std::string randomBytes(size_t size) {
    std::string bytes(size, '\0');
    std::mt19937_64 rng(7);
    for (auto& b : bytes) b = char(rng());
    return bytes;
}

void BM_YTDLP_Sha256File(benchmark::State& state) {
    Scratch scratch;
    const auto file = scratch.path / "download";
    std::ofstream(file, std::ios::binary) << randomBytes(thirtyMB);
    for (auto _ : state) benchmark::DoNotOptimize(YTDLP::sha256OfFile(file));
    state.SetBytesProcessed(int64_t(state.iterations() * thirtyMB));
}
BENCHMARK(BM_YTDLP_Sha256File)->Unit(benchmark::kMillisecond);

void BM_OpenSSL_EVPDigest(benchmark::State& state) {
    const std::string bytes = randomBytes(thirtyMB);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * thirtyMB));
}
BENCHMARK(BM_OpenSSL_EVPDigest)->Unit(benchmark::kMillisecond);

void BM_YTDLP_LocateCacheHit(benchmark::State& state) {
    AppLog::shared().setMirrorEnabled(false);
    Scratch scratch;
    YTDLP::Configuration config;
    config.appManagedURL = scratch.path / "app" / "yt-dlp";
    config.candidates = {config.appManagedURL, scratch.path / "a", scratch.path / "b", scratch.path / "c"};
    config.processOptions.temporaryFolder = scratch.path;
    {
        std::ofstream(scratch.path / "b") << "#!/bin/sh\necho 2025.06.30\n";
        ::chmod((scratch.path / "b").c_str(), 0755);
    }
    YTDLP tool(config);
    tool.locate();
    for (auto _ : state) benchmark::DoNotOptimize(tool.locate());
}
BENCHMARK(BM_YTDLP_LocateCacheHit);

}  // namespace
}  // namespace velmorant
