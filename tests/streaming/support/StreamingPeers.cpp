#include "support/StreamingPeers.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/UDPRelay.h"

namespace velmorant::test {

namespace fs = std::filesystem;

namespace {

const fs::path moduleFolder = "/usr/lib/nginx/modules";

std::optional<std::string> nginxProgram() {
    if (auto found = PeerProcess::find("nginx")) return found;
    if (::access("/usr/sbin/nginx", X_OK) == 0) return std::string("/usr/sbin/nginx");
    return std::nullopt;
}

void writePeerFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

int freeTCPPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopbackAddress(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool waitForListener(int port, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopbackAddress(port);
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        ::close(fd);
        if (connected) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::optional<int> runProgram(const std::vector<std::string>& arguments, const fs::path& folder, int timeoutMs) {
    const std::string name = fs::path(arguments.at(0)).filename().string();
    PeerProcess process(arguments, folder / (name + ".out"), folder / (name + ".err"));
    if (!process.started()) return std::nullopt;
    process.closeInput();
    return process.waitForExit(std::chrono::milliseconds(timeoutMs));
}

std::string probe(const std::vector<std::string>& arguments, const fs::path& folder) {
    const auto program = PeerProcess::find("ffprobe");
    if (!program) return "ffprobe is missing";
    std::vector<std::string> all{*program, "-v", "error"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    const auto status = runProgram(all, folder, 15'000);
    const auto text = [&](const char* name) {
        const Bytes bytes = readFile(folder / name);
        return std::string(bytes.begin(), bytes.end());
    };
    return text("ffprobe.out") + (status == 0 ? "" : "\nffprobe failed: " + text("ffprobe.err"));
}

Bytes nullPackets(size_t count) {
    Bytes out;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t header[4] = {0x47, 0x1F, 0xFF, uint8_t(0x10 | (i & 0x0F))};
        out.insert(out.end(), header, header + 4);
        out.resize(out.size() + 184, 0xFF);
    }
    return out;
}

std::optional<TestCertificates> TestCertificates::make(const fs::path& folder) {
    const auto openssl = PeerProcess::find("openssl");
    if (!openssl) return std::nullopt;
    TestCertificates out{folder / "ca.pem", folder / "server.pem", folder / "server.key", folder / "other.pem",
                         folder / "other.key"};
    const fs::path caKey = folder / "ca.key";
    const auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), *openssl);
        return runProgram(arguments, folder) == 0;
    };
    const auto serverCertificate = [&](const fs::path& certificate, const fs::path& key, const std::string& name,
                                       const std::string& altName) {
        const fs::path request = folder / (name + ".csr"), extensions = folder / (name + ".ext");
        writePeerFile(extensions, "subjectAltName=" + altName + "\nbasicConstraints=CA:FALSE\n");
        return run({"req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                    key.string(), "-out", request.string(), "-subj", "/CN=" + name}) &&
               run({"x509", "-req", "-in", request.string(), "-CA", out.authority.string(), "-CAkey", caKey.string(),
                    "-CAcreateserial", "-days", "2", "-out", certificate.string(), "-extfile", extensions.string()});
    };
    const bool made =
        run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             caKey.string(), "-out", out.authority.string(), "-days", "2", "-subj", "/CN=Velmorant Test Authority",
             "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}) &&
        serverCertificate(out.certificate, out.key, "server", "IP:127.0.0.1") &&
        serverCertificate(out.otherCertificate, out.otherKey, "other", "DNS:other.example");
    if (!made) return std::nullopt;
    return out;
}

std::optional<std::string> NginxRTMPServer::missing() {
    if (!nginxProgram()) return "nginx is missing (package nginx-core)";
    if (!fs::exists(moduleFolder / "ngx_rtmp_module.so")) return "the nginx RTMP module is missing (libnginx-mod-rtmp)";
    if (!fs::exists(moduleFolder / "ngx_stream_module.so"))
        return "the nginx stream module is missing (libnginx-mod-stream)";
    return std::nullopt;
}

NginxRTMPServer::NginxRTMPServer(const fs::path& folder, const std::optional<TestCertificates>& certificates,
                                 int rtmpPort)
    : folder_(folder) {
    const auto program = nginxProgram();
    if (!program) return;
    fs::create_directories(recordFolder());
    // Workers may run as another user when the tests run as root.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(recordFolder(), fs::perms::all);
    rtmpPort_ = rtmpPort > 0 ? rtmpPort : freeTCPPort();
    std::ostringstream config;
    config << "load_module " << (moduleFolder / "ngx_rtmp_module.so").string() << ";\n"
           << "load_module " << (moduleFolder / "ngx_stream_module.so").string() << ";\n"
           << "daemon off;\nmaster_process on;\nworker_processes 1;\n"
           << "pid " << (folder_ / "nginx.pid").string() << ";\n"
           << "error_log " << (folder_ / "error.log").string() << " info;\n"
           << "events { worker_connections 128; }\n"
           << "rtmp {\n  server {\n    listen 127.0.0.1:" << rtmpPort_ << ";\n    chunk_size 4096;\n"
           << "    max_message 4M;\n"
           << "    application live { live on; record all; record_path " << recordFolder().string() << "; }\n"
           << "    application bench { live on; }\n  }\n}\n";
    if (certificates) {
        rtmpsPort_ = freeTCPPort();
        otherNamePort_ = freeTCPPort();
        config << "stream {\n";
        for (const auto& [port, certificate, key] :
             {std::tuple{rtmpsPort_, certificates->certificate, certificates->key},
              std::tuple{otherNamePort_, certificates->otherCertificate, certificates->otherKey}}) {
            config << "  server {\n    listen 127.0.0.1:" << port << " ssl;\n"
                   << "    ssl_certificate " << certificate.string() << ";\n"
                   << "    ssl_certificate_key " << key.string() << ";\n"
                   << "    proxy_pass 127.0.0.1:" << rtmpPort_ << ";\n  }\n";
        }
        config << "}\n";
    }
    writePeerFile(folder_ / "nginx.conf", config.str());
    process_ = std::make_unique<PeerProcess>(
        std::vector<std::string>{*program, "-p", folder_.string(), "-e", (folder_ / "error.log").string(), "-c",
                                 (folder_ / "nginx.conf").string()},
        folder_ / "nginx.out", folder_ / "nginx.err");
    if (!process_->started()) return;
    running_ = waitForListener(rtmpPort_, 5000) && (!certificates || (waitForListener(rtmpsPort_, 5000) &&
                                                                      waitForListener(otherNamePort_, 5000)));
}

NginxRTMPServer::~NginxRTMPServer() = default;

std::string NginxRTMPServer::errorLog() const {
    std::ifstream in(folder_ / "error.log");
    std::ostringstream out;
    out << in.rdbuf();
    std::ifstream err(folder_ / "nginx.err");
    out << err.rdbuf();
    return out.str();
}

std::optional<std::vector<FLVTag>> readFLV(const fs::path& path) {
    const Bytes file = readFile(path);
    if (file.size() < 13 || file[0] != 'F' || file[1] != 'L' || file[2] != 'V') return std::nullopt;
    size_t at = (size_t(file[5]) << 24 | size_t(file[6]) << 16 | size_t(file[7]) << 8 | file[8]) + 4;
    std::vector<FLVTag> tags;
    while (at + 11 <= file.size()) {
        const uint8_t* h = file.data() + at;
        const size_t size = size_t(h[1]) << 16 | size_t(h[2]) << 8 | h[3];
        if (at + 11 + size > file.size()) break;
        FLVTag tag;
        tag.type = h[0] & 0x1F;
        tag.timestamp = uint32_t(h[4]) << 16 | uint32_t(h[5]) << 8 | h[6] | uint32_t(h[7]) << 24;
        tag.body.assign(h + 11, h + 11 + size);
        tags.push_back(std::move(tag));
        at += 11 + size + 4;
    }
    return tags;
}

std::optional<fs::path> makeFLV(const fs::path& folder, const std::string& name, double seconds,
                                const std::string& rate, int gop, const std::string& size,
                                const std::string& videoBitrate) {
    const auto ffmpeg = PeerProcess::find("ffmpeg");
    if (!ffmpeg) return std::nullopt;
    const fs::path out = folder / (name + ".flv");
    const std::string duration = std::to_string(seconds);
    const auto status = runProgram(
        {*ffmpeg, "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=" + rate,
         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", duration, "-c:v", "libx264", "-preset",
         "ultrafast", "-g", std::to_string(gop), "-bf", "0", "-pix_fmt", "yuv420p", "-b:v", videoBitrate, "-c:a", "aac",
         "-b:a", "128k", "-ac", "2", "-f", "flv", out.string()},
        folder, 60'000);
    if (status != 0) return std::nullopt;
    return out;
}

Bytes setDataFrame(const FLVTag& scriptTag) {
    std::vector<AMF0Value> values{AMF0Value::string("@setDataFrame")};
    for (AMF0Value& value : AMF0::decode(scriptTag.body)) values.push_back(std::move(value));
    return AMF0::encode(values);
}

}  // namespace velmorant::test
