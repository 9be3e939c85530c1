/*
 * Builds the default capture settings and carries settings to and from JSON. Enum values travel as
 * their stored texts, and the nested format is handed to its own converter, so a change to either
 * is made there and not here. Reading fills a local object and returns it only after the last key
 * has passed, so a failure never yields a half-read configuration.
 */
#include "capture/CaptureConfiguration.h"

#include <fmt/format.h>

#include "base/Json.h"

namespace velmorant {

CaptureConfiguration CaptureConfiguration::standard() {
    CaptureConfiguration c;
    c.connection = CaptureConnection::sdi;
    c.format.width = 1920;
    c.format.height = 1080;
    c.format.frameRate = FrameRate(1001, 60000);
    c.format.scanMode = ScanMode::progressive;
    c.format.pixelFormat = CapturePixelFormat::yuv422_8bit;
    c.format.colorspace = VideoColorspace::rec709;
    c.autoDetectFormat = true;
    c.audioChannels = 8;
    c.audioBitDepth = 32;
    return c;
}

nlohmann::json toJson(const CaptureConfiguration& c) {
    return nlohmann::json{{"connection", toString(c.connection)},
                          {"format", toJson(c.format)},
                          {"autoDetectFormat", c.autoDetectFormat},
                          {"audioChannels", c.audioChannels},
                          {"audioBitDepth", c.audioBitDepth}};
}

// Checks types and the connection text but no ranges: an audio channel count of 0 or -1 is read as
// it stands.
CaptureConfiguration captureConfigurationFromJson(const nlohmann::json& j) {
    Json::requireObject(j, "configuration");
    CaptureConfiguration c;
    auto text = Json::stringAt(j, "connection");
    auto connection = captureConnectionFromString(text);
    if (!connection) throw JsonDecodeError(fmt::format("\"connection\": unknown value \"{}\"", text));
    c.connection = *connection;
    c.format = captureFormatFromJson(Json::required(j, "format"));
    c.autoDetectFormat = Json::boolAt(j, "autoDetectFormat");
    c.audioChannels = Json::int64At(j, "audioChannels");
    c.audioBitDepth = Json::int64At(j, "audioBitDepth");
    return c;
}

}  // namespace velmorant
