#pragma once
// The series record the segment index and archive tests build their sessions on, and what a
// test recorder is told.
#include <filesystem>

#include <fmt/format.h>

#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/RecordingSeries.h"
#include "recording/RecordingConfiguration.h"
#include "recording/RecordingSegment.h"

namespace velmorant::test {

inline RecordingSeries sampleSeries(FrameRate rate = FrameRate{1001, 60000}) {
    RecordingSeries s;
    s.id = *Uuid::parse("6F1C7A52-3B1E-4C55-9E0B-0A4F4A6C2D11");
    s.format = CaptureFormat{1920, 1080, rate, ScanMode::progressive, CapturePixelFormat::yuv422_10bit,
                             VideoColorspace::rec709};
    s.audio = AudioFormat{48000, 2, 32};
    s.codec = RecordingCodec::proRes422;
    s.startDate = *Json::parseDate("2025-03-01T18:30:05Z");
    s.deviceName = "Card 1";
    s.inputName = "SDI 1";
    return s;
}

/// The record of segment number `number` of `series` in `folder`, frames first…last, named as
/// the recorder names its files; its state, size and file are the caller's.
inline RecordingSegment sampleSegment(const RecordingSeries& series, const std::filesystem::path& folder,
                                      int64_t number, int64_t first, int64_t last) {
    RecordingSegment s;
    s.id = Uuid::random();
    s.seriesID = series.id;
    s.index = number;
    s.url = folder / fmt::format("segment_{:06d}.mov", number);
    s.format = series.format;
    s.audio = series.audio;
    s.firstFrame = first;
    s.lastFrame = last;
    s.startDate = Json::truncatedToSeconds(series.date(first));
    return s;
}

/// What a recorder keeping everything in exactly `folder` is told: ProRes 422, segments of
/// `segmentSeconds`, no minimum free space.
inline RecordingConfiguration recordingInto(const std::filesystem::path& folder, double segmentSeconds) {
    RecordingConfiguration configuration;
    configuration.rootURL = folder.parent_path();
    configuration.fixedSessionDirectory = folder;
    configuration.codec = RecordingCodec::proRes422;
    configuration.segmentSeconds = segmentSeconds;
    configuration.bufferSeconds = 1000;
    configuration.minimumFreeBytes = 0;
    configuration.ramRingBudgetBytes = 64 << 20;
    return configuration;
}

}  // namespace velmorant::test
