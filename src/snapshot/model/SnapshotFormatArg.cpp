/*
 * Reads the test format and the program delay from the launch arguments and formats the replay
 * figures of a long run. A format passes through splitting, whole-number and range checks before a
 * CaptureFormat is filled in, so a partly read one is not returned. Unreadable text gives none,
 * and testFormat() then uses the stored format.
 */
#include "snapshot/model/SnapshotFormatArg.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "capture/TimeFormatter.h"
#include "snapshot/model/SnapshotStatusText.h"

namespace velmorant::DebugSnapshot {

namespace {

// Empty pieces are dropped. For "1920x1080" the pieces are [0, 4) and [5, 9); `begin` then becomes
// 10, past the size of 9, and the loop ends. The pieces are views, so `text` must outlive them.
std::vector<std::string_view> piecesOf(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    size_t begin = 0;
    while (begin <= text.size()) {
        const size_t end = std::min(text.find(separator, begin), text.size());
        if (end > begin) pieces.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return pieces;
}

// At most one sign is removed, so "+-5" and a lone "-" are refused.
bool isWholeNumber(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// 480 lines give rec601, 720 and 1080 give rec709, 2160 gives rec2020.
VideoColorspace colorspaceFor(int64_t height) {
    if (height < 720) return VideoColorspace::rec601;
    if (height <= 1080) return VideoColorspace::rec709;
    return VideoColorspace::rec2020;
}

}  // namespace

std::optional<CaptureFormat> parseFormatArg(std::string_view text) {
    const auto parts = piecesOf(text, '@');
    if (parts.size() != 2) return std::nullopt;
    std::vector<int64_t> sides;
    for (std::string_view piece : piecesOf(parts[0], 'x')) {
        // Text that is no whole number is skipped, but a whole number out of range rejects the
        // entire value: "1920xabcx1080@25" reads, "1920x0x1080@25" does not.
        if (!isWholeNumber(piece)) continue;
        // from_chars takes "-" but not "+". A minus is left in place, so "-5" parses and then
        // fails the range check.
        if (piece[0] == '+') piece.remove_prefix(1);
        int64_t value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        // A number too large for the type or for a frame makes the whole value unreadable.
        if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
        if (value < 1 || value > maximumFormatSide) return std::nullopt;
        sides.push_back(value);
    }
    if (sides.size() != 2) return std::nullopt;
    const auto fps = SnapshotArgs::decimal(parts[1]);
    // decimal() lets "inf" and "nan" through, so they are stopped here before FrameRate sees them.
    if (!fps || !std::isfinite(*fps)) return std::nullopt;

    CaptureFormat format;
    format.width = sides[0];
    format.height = sides[1];
    format.frameRate = FrameRate::fromFps(*fps);
    format.scanMode = ScanMode::progressive;
    format.pixelFormat = CapturePixelFormat::yuv422_8bit;
    format.colorspace = colorspaceFor(format.height);
    return format;
}

CaptureFormat testFormat(const SnapshotArgs& args, const CaptureFormat& stored) {
    if (const auto value = args.value("--format"))
        if (auto format = parseFormatArg(*value)) return *format;
    return stored;
}

// The range is checked while the number is still a long long, so the conversion to int cannot lose
// digits.
std::optional<int> programDelaySeconds(const SnapshotArgs& args) {
    const auto seconds = args.wholeNumber("--program-delay");
    if (!seconds || *seconds < 1 || *seconds > 3600) return std::nullopt;
    return int(*seconds);
}

// Absent frames print as -1 so that each line has the same fields, for example "live=-1
// target=120".
std::string longRunLine(Date now, std::optional<int64_t> liveFrame, const ReplayEngineStatus& status) {
    const auto number = [](std::optional<int64_t> value) { return std::to_string(value.value_or(-1)); };
    return TimeFormatter::clockWithTenths(now) + " live=" + number(liveFrame) + " target=" +
           number(status.targetFrame) + " shown=" + number(status.currentFrame) +
           " ticks=" + std::to_string(status.ticks) + " shows=" + std::to_string(status.shows) +
           " rate=" + SnapshotText::shortest(status.clockRate) + " missing=" + std::to_string(status.missingFrames) +
           " late=" + std::to_string(status.lateFrames) + "\n";
}

}  // namespace velmorant::DebugSnapshot
