/*
 * Describes picture and sound formats as text, JSON and hash values, and lists the usual video
 * formats. Each enum has a stored text, and its parser searches the enumerators for the one whose
 * stored text matches exactly. JSON and hashes use these stored texts, while labels and markers
 * serve the names shown to people. Changing a stored text therefore makes older settings
 * unreadable, but changing a label does not.
 */
#include "capture/CaptureFormat.h"

#include <fmt/format.h>

#include "base/Hash.h"
#include "base/Json.h"

namespace velmorant {

std::string_view toString(ScanMode mode) {
    switch (mode) {
        case ScanMode::progressive: return "progressive";
        case ScanMode::interlacedUpperFieldFirst: return "interlacedUpperFieldFirst";
        case ScanMode::interlacedLowerFieldFirst: return "interlacedLowerFieldFirst";
        case ScanMode::progressiveSegmentedFrame: return "progressiveSegmentedFrame";
    }
    // Only a value outside the enumerators gets here; the other stored-text functions below fall
    // back in the same way.
    return "progressive";
}

std::optional<ScanMode> scanModeFromString(std::string_view text) {
    for (auto m : allScanModes)
        if (toString(m) == text) return m;
    return std::nullopt;
}

// Segmented frames do not count as interlaced, so they keep their own marker and their rate is not
// doubled in the standard name.
bool isInterlaced(ScanMode mode) {
    return mode == ScanMode::interlacedUpperFieldFirst || mode == ScanMode::interlacedLowerFieldFirst;
}

std::string_view marker(ScanMode mode) {
    if (isInterlaced(mode)) return "i";
    return mode == ScanMode::progressiveSegmentedFrame ? "PsF" : "p";
}

std::string_view toString(CapturePixelFormat format) {
    switch (format) {
        case CapturePixelFormat::yuv422_8bit: return "yuv422_8bit";
        case CapturePixelFormat::yuv422_10bit: return "yuv422_10bit";
        case CapturePixelFormat::bgra8: return "bgra8";
        case CapturePixelFormat::argb8: return "argb8";
    }
    return "yuv422_8bit";
}

std::optional<CapturePixelFormat> capturePixelFormatFromString(std::string_view text) {
    for (auto f : allCapturePixelFormats)
        if (toString(f) == text) return f;
    return std::nullopt;
}

std::string_view label(CapturePixelFormat format) {
    switch (format) {
        case CapturePixelFormat::yuv422_8bit: return "YCbCr 4:2:2 8-bit";
        case CapturePixelFormat::yuv422_10bit: return "YCbCr 4:2:2 10-bit";
        case CapturePixelFormat::bgra8: return "BGRA 8-bit";
        case CapturePixelFormat::argb8: return "ARGB 8-bit";
    }
    return "";
}

// These codes must stay distinct, because the reverse lookup returns the first format whose code
// matches.
uint32_t cvPixelFormatType(CapturePixelFormat format) {
    switch (format) {
        case CapturePixelFormat::yuv422_8bit: return 0x32767579;
        case CapturePixelFormat::yuv422_10bit: return 0x76323130;
        case CapturePixelFormat::bgra8: return 0x42475241;
        case CapturePixelFormat::argb8: return 0x00000020;
    }
    return 0;
}

// Searches with the forward mapping, so a format added there and to the list of formats is found
// here without another table.
std::optional<CapturePixelFormat> capturePixelFormatFromCV(uint32_t type) {
    for (auto f : allCapturePixelFormats)
        if (cvPixelFormatType(f) == type) return f;
    return std::nullopt;
}

// The cast relies on the pixel buffer's format enum using the same numeric codes as the mapping
// above.
PixelFormat pixelBufferFormat(CapturePixelFormat format) { return PixelFormat(cvPixelFormatType(format)); }

std::string_view toString(VideoColorspace c) {
    switch (c) {
        case VideoColorspace::rec601: return "rec601";
        case VideoColorspace::rec709: return "rec709";
        case VideoColorspace::rec2020: return "rec2020";
    }
    return "rec709";
}

std::optional<VideoColorspace> videoColorspaceFromString(std::string_view text) {
    for (auto c : allVideoColorspaces)
        if (toString(c) == text) return c;
    return std::nullopt;
}

std::string CaptureFormat::description() const {
    return fmt::format("{} \u00d7 {} {}{} {}", width, height, marker(scanMode), frameRate.displayName(),
                       label(pixelFormat));
}

// Uses the stored pixel format text instead of the label, so rewording a label leaves ids
// unchanged. A progressive 1920 by 1080 format whose rate reads "50" gives
// "1920x1080p50-yuv422_8bit". Colorspace and field order are not part of the id: both field orders
// yield "i".
std::string CaptureFormat::id() const {
    return fmt::format("{}x{}{}{}-{}", width, height, marker(scanMode), frameRate.displayName(), toString(pixelFormat));
}

// Interlaced names count fields, two per frame, while the stored rate counts frames. A 1080-line
// interlaced format with a frame duration of 1/25 second has 25 frames, so the name carries the
// rate 50 after "1080i". Progressive and segmented formats keep their frame rate.
std::string CaptureFormat::standardName() const {
    std::string rate = isInterlaced(scanMode) ? FrameRate::fromFps(frameRate.fps() * 2).displayName()
                                              : frameRate.displayName();
    return fmt::format("{}{}{}", height, marker(scanMode), rate);
}

const std::vector<CaptureFormat>& CaptureFormat::commonFormats() {
    // Built once on first use, with initialization that C++ makes thread-safe; the returned
    // reference stays valid until the program ends.
    static const std::vector<CaptureFormat> formats = [] {
        std::vector<CaptureFormat> out;
        auto add = [&](int64_t w, int64_t h, FrameRate r, ScanMode s, VideoColorspace c) {
            // Every listed format is 8-bit 4:2:2; a 10-bit variant would need the pixel format as
            // a further parameter.
            out.push_back({w, h, r, s, CapturePixelFormat::yuv422_8bit, c});
        };
        // Rates are given as frame durations in seconds, so 1001/60000 means 60000 / 1001, about
        // 59.94 frames a second.
        for (auto r : {FrameRate(1, 50), FrameRate(1001, 60000), FrameRate(1, 60)})
            add(1280, 720, r, ScanMode::progressive, VideoColorspace::rec709);
        for (const auto& r : broadcastFrameRates) add(1920, 1080, r, ScanMode::progressive, VideoColorspace::rec709);
        // These are frame durations, not field durations: 1/25 second per frame holds two fields
        // of 1/50 second.
        add(1920, 1080, FrameRate(1, 25), ScanMode::interlacedUpperFieldFirst, VideoColorspace::rec709);
        add(1920, 1080, FrameRate(1001, 30000), ScanMode::interlacedUpperFieldFirst, VideoColorspace::rec709);
        for (const auto& r : broadcastFrameRates) add(3840, 2160, r, ScanMode::progressive, VideoColorspace::rec2020);
        return out;
    }();
    return formats;
}

std::string AudioFormat::displayName() const {
    return fmt::format("{} ch \u00b7 {} kHz \u00b7 {}-bit", channelCount, sampleRate / 1000, bitDepth);
}

nlohmann::json toJson(const CaptureFormat& f) {
    return nlohmann::json{{"width", f.width},
                          {"height", f.height},
                          {"frameRate", toJson(f.frameRate)},
                          {"scanMode", toString(f.scanMode)},
                          {"pixelFormat", toString(f.pixelFormat)},
                          {"colorspace", toString(f.colorspace)}};
}

namespace {
// Reads a required text and passes it to the given parser. An empty result becomes an error naming
// both the key and the rejected text, so an unknown value is never replaced by a default.
template <class T, class Parse>
T enumAt(const nlohmann::json& j, std::string_view key, Parse parse) {
    auto value = parse(Json::stringAt(j, key));
    if (!value) throw JsonDecodeError(fmt::format("\"{}\": unknown value \"{}\"", key, Json::stringAt(j, key)));
    return *value;
}
}  // namespace

// Every field must be present; width and height are taken without a range check. The first bad
// field ends the reading with an exception, in the order of the lines below.
CaptureFormat captureFormatFromJson(const nlohmann::json& j) {
    Json::requireObject(j, "format");
    CaptureFormat f;
    f.width = Json::int64At(j, "width");
    f.height = Json::int64At(j, "height");
    f.frameRate = frameRateFromJson(Json::required(j, "frameRate"));
    f.scanMode = enumAt<ScanMode>(j, "scanMode", scanModeFromString);
    f.pixelFormat = enumAt<CapturePixelFormat>(j, "pixelFormat", capturePixelFormatFromString);
    f.colorspace = enumAt<VideoColorspace>(j, "colorspace", videoColorspaceFromString);
    return f;
}

nlohmann::json toJson(const AudioFormat& f) {
    return nlohmann::json{{"sampleRate", f.sampleRate}, {"channelCount", f.channelCount}, {"bitDepth", f.bitDepth}};
}

// The braces fill the members by position, so the order here must follow their declaration order.
// Braced initializers are also evaluated left to right, so a missing sample rate is reported
// first.
AudioFormat audioFormatFromJson(const nlohmann::json& j) {
    Json::requireObject(j, "audio");
    return AudioFormat{Json::int64At(j, "sampleRate"), Json::int64At(j, "channelCount"), Json::int64At(j, "bitDepth")};
}

}  // namespace velmorant

// Duration and timescale are hashed separately and not reduced, so 1/50 and 2/100 feed different
// values although they describe the same rate. Equality must not treat two such formats as equal,
// or hashed containers would miss entries.
size_t std::hash<velmorant::CaptureFormat>::operator()(const velmorant::CaptureFormat& f) const noexcept {
    size_t h = 0;
    velmorant::hashCombine(h, std::hash<int64_t>()(f.width));
    velmorant::hashCombine(h, std::hash<int64_t>()(f.height));
    velmorant::hashCombine(h, std::hash<int32_t>()(f.frameRate.duration));
    velmorant::hashCombine(h, std::hash<int32_t>()(f.frameRate.timescale));
    velmorant::hashCombine(h, std::hash<std::string_view>()(velmorant::toString(f.scanMode)));
    velmorant::hashCombine(h, std::hash<std::string_view>()(velmorant::toString(f.pixelFormat)));
    velmorant::hashCombine(h, std::hash<std::string_view>()(velmorant::toString(f.colorspace)));
    return h;
}

// A field added to the equality of this type may be left out here at the cost of more collisions;
// a field that equality ignores must not be added.
size_t std::hash<velmorant::AudioFormat>::operator()(const velmorant::AudioFormat& f) const noexcept {
    size_t h = 0;
    velmorant::hashCombine(h, std::hash<int64_t>()(f.sampleRate));
    velmorant::hashCombine(h, std::hash<int64_t>()(f.channelCount));
    velmorant::hashCombine(h, std::hash<int64_t>()(f.bitDepth));
    return h;
}
