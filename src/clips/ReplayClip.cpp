/*
 * Derives the paths of a clip's companion files from its movie path, and converts a clip to and
 * from its sidecar JSON. `toJson` and `replayClipFromJson` must agree on every key and type, as
 * the reader throws on a missing required key. A key added as required therefore makes sidecars
 * written before it unreadable; a new field that may be absent has to be read like `markerLabel`.
 */
#include "clips/ReplayClip.h"

#include "base/FileUrl.h"

namespace velmorant {

namespace ClipFiles {

std::filesystem::path sidecarURL(const std::filesystem::path& movie) {
    std::filesystem::path url = movie;
    // Only the last extension goes: "take.1.mov" gives "take.1.ombrelclip.json", in step with the
    // stem used for the thumbnail.
    url.replace_extension();
    url += std::string(".") + sidecarExtension;
    return url;
}

std::filesystem::path thumbnailURL(const std::filesystem::path& movie) {
    return movie.parent_path() / thumbnailFolder / (movie.stem().string() + ".jpg");
}

}  // namespace ClipFiles

namespace {

std::filesystem::path urlAt(const nlohmann::json& object, std::string_view key) {
    auto path = FileUrl::toPath(Json::stringAt(object, key));
    // A relative path would depend on the process's working directory, so it is refused like a
    // malformed URL.
    if (!path || !path->is_absolute()) throw JsonDecodeError(std::string(key) + " is not a file URL");
    return *path;
}

}  // namespace

nlohmann::json toJson(const ReplayClip& clip) {
    nlohmann::json json = nlohmann::json::object();
    json["id"] = clip.id.toString();
    json["name"] = clip.name;
    json["url"] = FileUrl::fromPath(clip.url);
    // An absent optional gets no key at all, not a null; the reader accepts both for the
    // thumbnail.
    if (clip.thumbnailURL) json["thumbnailURL"] = FileUrl::fromPath(*clip.thumbnailURL);
    json["frameRate"] = toJson(clip.frameRate);
    json["format"] = toJson(clip.format);
    json["inFrame"] = clip.inFrame;
    json["outFrame"] = clip.outFrame;
    json["startDate"] = Json::formatDate(clip.startDate);
    json["createdAt"] = Json::formatDate(clip.createdAt);
    json["sourceName"] = clip.sourceName;
    json["inputName"] = clip.inputName;
    if (clip.markerLabel) json["markerLabel"] = *clip.markerLabel;
    json["byteSize"] = clip.byteSize;
    json["notes"] = clip.notes;
    return json;
}

ReplayClip replayClipFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "clip");
    // Fields are filled into a local, so a throw midway never hands the caller a partly read clip.
    ReplayClip clip;
    clip.id = Json::uuidAt(json, "id");
    clip.name = Json::stringAt(json, "name");
    clip.url = urlAt(json, "url");
    if (json.contains("thumbnailURL") && !json.at("thumbnailURL").is_null()) clip.thumbnailURL = urlAt(json, "thumbnailURL");
    clip.frameRate = frameRateFromJson(Json::required(json, "frameRate"));
    clip.format = captureFormatFromJson(Json::required(json, "format"));
    clip.inFrame = Json::int64At(json, "inFrame");
    clip.outFrame = Json::int64At(json, "outFrame");
    clip.startDate = Json::dateAt(json, "startDate");
    clip.createdAt = Json::dateAt(json, "createdAt");
    clip.sourceName = Json::stringAt(json, "sourceName");
    clip.inputName = Json::stringAt(json, "inputName");
    clip.markerLabel = Json::optionalStringAt(json, "markerLabel");
    clip.byteSize = Json::int64At(json, "byteSize");
    clip.notes = Json::stringAt(json, "notes");
    return clip;
}

}  // namespace velmorant
