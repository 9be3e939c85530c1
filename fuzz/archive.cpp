// A whole session folder opened as an archive. The input is the folder: sections separated by
// NUL bytes, in order "series.json", "index.json", "markers.json", "edits.json", then one
// section per further file, its name up to the first line break and its contents after it
// (names of letters, digits, '.', '_' and '-' only). A segment file holds frame n where its
// byte n is odd, so the fuzzer also decides what a demux would find.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "diagnostics/AppLog.h"
#include "recording/ArchivedRecording.h"

using namespace velmorant;
namespace fs = std::filesystem;

namespace {

// A session folder of its own per process, under the temporary folder, removed at exit.
const fs::path& folder() {
    // Never destroyed: the exit handler below still needs it.
    static const fs::path* path = [] {
        AppLog::shared().setMirrorEnabled(false);
        auto base = fs::temp_directory_path() / ("velmorant-fuzz-archive-" + std::to_string(::getpid()));
        fs::create_directories(base);
        auto* session = new fs::path(base / "Session 2025-03-01");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(folder().parent_path(), ec);
        });
        return session;
    }();
    return *path;
}

bool plainName(std::string_view name) {
    if (name.empty() || name.size() > 64 || name.front() == '.') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-'))
            return false;
    return true;
}

void write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& dir = folder();
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::vector<std::string_view> sections;
    auto text = fuzz::text(data, size);
    for (size_t start = 0;;) {
        auto end = text.find('\0', start);
        sections.push_back(text.substr(start, end == text.npos ? text.npos : end - start));
        if (end == text.npos) break;
        start = end + 1;
    }
    const char* names[] = {ArchivedRecording::seriesFileName, SegmentIndex::fileName,
                           ArchivedRecording::markersFileName, ArchivedRecording::editsFileName};
    for (size_t i = 0; i < sections.size(); ++i) {
        if (i < 4) {
            write(dir / names[i], sections[i]);
            continue;
        }
        auto lineEnd = sections[i].find('\n');
        auto name = sections[i].substr(0, lineEnd);
        if (!plainName(name)) continue;
        write(dir / std::string(name), lineEnd == std::string_view::npos ? "" : sections[i].substr(lineEnd + 1));
    }
    // Frame n is held where the file's byte n is odd, so the fuzzer also makes holes.
    auto pictures = [](const fs::path& file, FrameRate) -> std::optional<SegmentIndex::PictureRuns> {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SegmentIndex::PictureRuns runs;
        for (size_t n = 0; n < bytes.size(); ++n) {
            if (!(bytes[n] & 1)) continue;
            const auto frame = int64_t(n);
            if (!runs.empty() && runs.back().upperBound + 1 == frame) runs.back().upperBound = frame;
            else runs.push_back({frame, frame});
        }
        if (runs.empty()) return std::nullopt;
        return runs;
    };
    try {
        ArchivedRecording archive(dir, pictures);
        archive.segmentSeconds();
        auto oldest = archive.segmentIndex().oldestFrame();
        auto newest = archive.segmentIndex().newestFrame();
        fuzz::expect(oldest && newest && *oldest <= *newest, "an archive opened without frames");
        archive.segmentIndex().segmentsOverlapping(*oldest, *newest);
        for (const auto& segment : archive.segmentIndex().segments)
            fuzz::expect(segment.url.parent_path() == archive.directory(), "a segment outside its session folder");
    } catch (const ArchiveError&) {
    } catch (const JsonDecodeError&) {
    }
    return 0;
}
