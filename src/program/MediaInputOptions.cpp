/*
 * Writes a media source's options as a JSON object and reads them back, leaving the defaults in
 * place for absent keys.
 */
#include "program/MediaInputOptions.h"

#include "base/Json.h"

namespace velmorant {

nlohmann::json toJson(const MediaInputOptions& options) {
    nlohmann::json json = nlohmann::json::object();
    if (options.loops) json["loops"] = *options.loops;
    json["autoPlay"] = options.autoPlay;
    return json;
}

MediaInputOptions mediaInputOptionsFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "media input options");
    MediaInputOptions options;
    // A null value counts as present, so it reaches boolAt instead of being taken as absent.
    if (json.contains("loops")) options.loops = Json::boolAt(json, "loops");
    if (json.contains("autoPlay")) options.autoPlay = Json::boolAt(json, "autoPlay");
    return options;
}

}  // namespace velmorant
