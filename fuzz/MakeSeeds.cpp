// Writes the seed corpus of every fuzz target with this program's own writers:
//   fuzz_seeds <folder>     (fuzz/corpus in the repository)
// Each seed is a small, valid stored form; the fuzzers mutate from there.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/FileUrl.h"
#include "base/Json.h"
#include "capture/CaptureDeviceID.h"
#include "capture/RecordingSeries.h"
#include "delay/EditListFile.h"
#include "program/OverlaySetting.h"
#include "program/TransitionStyle.h"
#include "recording/ArchivedRecording.h"
#include "recording/SegmentIndex.h"
#include "replay/ReplayMarker.h"

using namespace velmorant;
namespace fs = std::filesystem;

namespace {

fs::path root;

void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(root / target);
    std::ofstream out(root / target / name, std::ios::binary);
    out << bytes;
}

std::string pretty(const nlohmann::json& value) { return Json::pretty(value); }

const Date start = *Json::parseDate("2025-03-01T18:30:05Z");
const fs::path sessionFolder = "/media/Recordings/Session 2025-03-01";

RecordingSeries series(FrameRate rate, ScanMode scan, bool audio) {
    RecordingSeries s;
    s.id = *Uuid::parse("6F1C7A52-3B1E-4C55-9E0B-0A4F4A6C2D11");
    s.format = CaptureFormat{1920, 1080, rate, scan, CapturePixelFormat::yuv422_10bit, VideoColorspace::rec709};
    if (audio) s.audio = AudioFormat{48000, 2, 32};
    s.codec = RecordingCodec::proRes422;
    s.startDate = start;
    s.deviceName = "Card 1";
    s.inputName = "SDI 1";
    return s;
}

RecordingSegment segment(const RecordingSeries& s, int64_t index, int64_t first, int64_t last,
                         RecordingSegment::State state) {
    RecordingSegment g;
    g.id = *Uuid::parse(index == 1 ? "0B7E4D1A-52C4-4F0E-8D6B-3A1C2E9F7A01" : "0B7E4D1A-52C4-4F0E-8D6B-3A1C2E9F7A02");
    g.seriesID = s.id;
    g.index = index;
    char name[32];
    std::snprintf(name, sizeof name, "segment_%06lld.mov", static_cast<long long>(index));
    g.url = sessionFolder / name;
    g.format = s.format;
    g.audio = s.audio;
    g.firstFrame = first;
    g.lastFrame = last;
    g.startDate = s.date(first);
    g.byteSize = 1'048'576;
    g.state = state;
    return g;
}

std::vector<ReplayMarker> markers(const RecordingSeries& s) {
    ReplayMarker goal{*Uuid::parse("A1B2C3D4-0000-4000-8000-000000000001"), s.id, 120, s.date(120),
                      MarkerCategory::goal, "GOAL", "#FFCC00", "far post"};
    ReplayMarker shot = goal;
    shot.id = *Uuid::parse("A1B2C3D4-0000-4000-8000-000000000002");
    shot.frame = 241;
    shot.date = s.date(241);  // not on a whole millisecond at 59.94
    shot.category = MarkerCategory::shot;
    shot.notes = "";
    return {goal, shot};
}

std::vector<EditDecision> edits() {
    auto asset = *Uuid::parse("C0FFEE00-1234-4567-89AB-CDEF01234567");
    return {{*Uuid::parse("E0000000-0000-4000-8000-000000000001"), 100, 160, EditAction::remove(), "Remove", start, false},
            {*Uuid::parse("E0000000-0000-4000-8000-000000000002"), 200, 260, EditAction::replace(asset), "Replace", start, false},
            {*Uuid::parse("E0000000-0000-4000-8000-000000000003"), 300, 300, EditAction::cut(), "Blade", start, false},
            {*Uuid::parse("E0000000-0000-4000-8000-000000000004"), 100, 160, EditAction::keep(), "Catch-up", start, true}};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    root = argv[1];
    auto s5994 = series(FrameRate{1001, 60000}, ScanMode::progressive, true);
    auto s2997 = series(FrameRate{1001, 30000}, ScanMode::interlacedUpperFieldFirst, false);
    SegmentIndex index(s5994, {segment(s5994, 1, 0, 239, RecordingSegment::State::complete),
                               segment(s5994, 2, 240, -1, RecordingSegment::State::writing)});
    SegmentIndex index2997(s2997, {segment(s2997, 1, 0, 119, RecordingSegment::State::failed)});

    seed("series_json", "5994-audio", pretty(nlohmann::json(toJson(s5994))));
    seed("series_json", "2997i-silent", pretty(nlohmann::json(toJson(s2997))));
    seed("index_json", "5994-two-segments", pretty(toJson(index)));
    seed("index_json", "2997-failed", pretty(toJson(index2997)));
    seed("index_json", "empty", pretty(toJson(SegmentIndex(s5994))));
    seed("markers_json", "two", pretty(toJson(markers(s5994))));
    seed("edits_json", "every-action", pretty(EditListFile::toJson(edits())));

    TitleContent title{TitleTemplate::lowerThird, "Home 2 \u2014 1 Away", "82'", TitleAccent::orange};
    auto slots = OverlaySetting::defaults();
    slots[0].content = OverlayContent::media(*Uuid::parse("C0FFEE00-1234-4567-89AB-CDEF01234567"));
    slots[1].content = OverlayContent::title(title);
    slots[1].fades = false;
    seed("overlay_json", "slots", pretty(toJson(slots)));
    seed("overlay_json", "title-content", pretty(toJson(*slots[1].content)));
    seed("title_json", "lower-third", pretty(toJson(title)));
    seed("title_json", "centre", pretty(toJson(TitleContent{TitleTemplate::centre, "", "Half time", TitleAccent::black})));
    seed("transition_json", "cut", pretty(toJson(TransitionStyle::cut())));
    seed("transition_json", "fade", pretty(toJson(TransitionStyle::fade(0.5))));
    seed("transition_json", "dissolve", pretty(toJson(TransitionStyle::dissolve(1.001))));

    seed("dates", "date", Json::formatDate(start));
    seed("dates", "last", Json::formatDate(*Json::parseDate("2262-04-11T23:47:16Z")));
    seed("dates", "first", Json::formatDate(*Json::parseDate("1677-09-21T00:12:44Z")));
    seed("file_urls", "segment", FileUrl::fromPath(sessionFolder / "segment_000001.mov"));
    seed("identifiers", "uuid", s5994.id.toString());
    seed("identifiers", "device", toJson(CaptureDeviceID{CaptureManufacturer::ndi, "Studio A"}).dump());

    // A session folder: its four files, then the segment files, holding frame n where byte n is
    // odd ('w'), as the archive target reads them.
    std::string folder = pretty(nlohmann::json(toJson(s5994)));
    folder += '\0' + pretty(toJson(index));
    folder += '\0' + pretty(toJson(markers(s5994)));
    folder += '\0' + pretty(EditListFile::toJson(edits()));
    folder += '\0' + std::string("segment_000001.mov\n") + std::string(240, 'w');
    folder += '\0' + std::string("segment_000002.mov\n") + std::string(240, 'v') + std::string(12, 'w');
    seed("archive", "session", folder);
    std::printf("seeds written to %s\n", root.c_str());
    return 0;
}
