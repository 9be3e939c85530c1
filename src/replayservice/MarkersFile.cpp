#include "replayservice/MarkersFile.h"

#include "base/Json.h"

namespace velmorant::MarkersFile {

std::string encode(const std::vector<ReplayMarker>& markers) {
    nlohmann::json list = toJson(markers);
    // Readers of this file take whole seconds only.
    for (size_t i = 0; i < markers.size(); ++i) list[i]["date"] = Json::formatDate(markers[i].date);
    return Json::pretty(list);
}

std::vector<ReplayMarker> decode(const nlohmann::json& list) {
    try {
        return replayMarkersFromJson(list);
    } catch (const JsonDecodeError&) {
        return {};
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

void write(const std::filesystem::path& folder, const std::vector<ReplayMarker>& markers) {
    writeFileAtomically(folder / ReplayMarker::fileName, encode(markers));
}

}  // namespace velmorant::MarkersFile
