#pragma once
// Real peers of the RTMP tests and benchmarks, started on 127.0.0.1: nginx with its RTMP module
// (and its stream module with TLS in front of it), certificates made with the openssl tool, and
// a short H.264/AAC FLV file made with ffmpeg, read back into its tags.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PeerProcess.h"
#include "streaming/AMF0.h"

/// Skips the test when `reason` names a peer that cannot run here; fails instead under CI,
/// where scripts/setup has installed every peer.
#define REQUIRE_PEER(reason)                                                   \
    if (const auto why = (reason)) {                                           \
        if (std::getenv("CI")) FAIL() << *why;                                 \
        GTEST_SKIP() << *why << "; scripts/setup installs what is missing";    \
    }

namespace velmorant::test {

/// A TCP port on 127.0.0.1 that nothing listens on right now.
int freeTCPPort();
/// True once something accepts TCP connections on 127.0.0.1:port, waiting up to `timeoutMs`.
bool waitForListener(int port, int timeoutMs);
/// Runs a program to its end (output to files in `folder`); its exit status, or none.
std::optional<int> runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
                              int timeoutMs = 30'000);

/// Runs ffprobe with "-v error" and `arguments` to its end (files in `folder`): what it wrote,
/// followed by its errors when it failed.
std::string probe(const std::vector<std::string>& arguments, const std::filesystem::path& folder);

/// 188-byte null packets: what a test sends after its stream so that a loss at its very end is
/// reported (an SRT receiver finds a loss by the packets after it).
Bytes nullPackets(size_t count);

/// A certificate authority and server certificates signed by it, made with the openssl tool.
struct TestCertificates {
    std::filesystem::path authority;      // CA certificate (PEM)
    std::filesystem::path certificate;    // for IP 127.0.0.1
    std::filesystem::path key;
    std::filesystem::path otherCertificate;  // for DNS name other.example only
    std::filesystem::path otherKey;
    /// Makes them in `folder`; none when the tool is missing or fails.
    static std::optional<TestCertificates> make(const std::filesystem::path& folder);
};

/// nginx with the RTMP application "live" (live, recording everything to `recordFolder()`)
/// and "bench" (live only), and, when certificates are given, TLS listeners in front of the
/// RTMP port: one with the certificate for 127.0.0.1, one with the certificate for another name.
class NginxRTMPServer {
public:
    /// Why nginx cannot run here (program or modules missing), or none.
    static std::optional<std::string> missing();

    /// `rtmpPort` 0: a free port.
    NginxRTMPServer(const std::filesystem::path& folder, const std::optional<TestCertificates>& certificates,
                    int rtmpPort = 0);
    ~NginxRTMPServer();

    /// True once every listener accepts connections.
    bool running() const { return running_; }
    int rtmpPort() const { return rtmpPort_; }
    int rtmpsPort() const { return rtmpsPort_; }
    int otherNamePort() const { return otherNamePort_; }
    std::filesystem::path recordFolder() const { return folder_ / "record"; }
    std::string errorLog() const;

private:
    std::filesystem::path folder_;
    int rtmpPort_ = 0, rtmpsPort_ = 0, otherNamePort_ = 0;
    std::unique_ptr<PeerProcess> process_;
    bool running_ = false;
};

/// One tag of an FLV file.
struct FLVTag {
    uint8_t type = 0;  // 8 audio, 9 video, 18 script data
    uint32_t timestamp = 0;
    Bytes body;
};

/// The tags of an FLV file, or none when it is not one.
std::optional<std::vector<FLVTag>> readFLV(const std::filesystem::path& path);

/// Makes an H.264/AAC FLV with ffmpeg: `seconds` long at the frame rate `rate` (e.g.
/// "30000/1001"), a key frame every `gop` frames, at `size` (e.g. "320x180"). None on failure.
std::optional<std::filesystem::path> makeFLV(const std::filesystem::path& folder, const std::string& name,
                                             double seconds, const std::string& rate, int gop,
                                             const std::string& size, const std::string& videoBitrate = "500k");

/// The metadata payload a publisher sends for an FLV's script tag: "@setDataFrame" followed by
/// the tag's own values.
Bytes setDataFrame(const FLVTag& scriptTag);

}  // namespace velmorant::test
