#pragma once
// Opening a movie this program wrote — a segment of a recording, Program.mov, an exported clip
// — within limits that fit what it writes: libavformat's "mov" demuxer alone, a small probe and
// analysis, and a deadline on the opening. A file whose header is not one our muxer writes is
// refused before libavformat parses it: a damaged header can hold the demuxer in loops that
// consult no interrupt callback for seconds (a track numbered 4294967295 takes it 1.5 s of CPU).
// What the check and the limits refuse is a damaged file, said in the archive's words for one.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/FFmpeg.h"

namespace velmorant {

/// How a movie of ours opened.
struct OwnMovie {
    /// The demuxer, header read; null when the file did not open.
    ffmpeg::InputContext context;
    /// The file is there but is not a movie as we write them, or its opening ran past a limit.
    bool damaged = false;
    /// Why it did not open (empty when it did).
    std::string error;

    /// The limits: at most this much read for the stream information, this much of its time
    /// analysed, and this long for the opening.
    static constexpr int64_t probeBytes = 4 << 20;
    static constexpr int64_t analyzeMicroseconds = 1'000'000;
    static constexpr int64_t openDeadlineNanos = 1'000'000'000;
    /// More tracks than any movie of ours holds.
    static constexpr uint32_t maxTracks = 16;

    /// "the file is damaged (" + reason + ")".
    static std::string damagedText(const std::string& reason);
    /// Why the header of the file at `path` is not one our muxer writes; none when it is (or
    /// when the file cannot be read at all: the opening says why). Reads only box headers up to
    /// the movie header and the track headers within it.
    static std::optional<std::string> headerFault(const std::filesystem::path& path);
};

/// Opens `path` within the limits above; `streamInfo`: the stream information is read too,
/// within them. `readDeadlineNanos` > 0 ends every later read that long after the opening began.
OwnMovie openOwnMovie(const std::filesystem::path& path, bool streamInfo = false, int64_t readDeadlineNanos = 0);

}  // namespace velmorant
