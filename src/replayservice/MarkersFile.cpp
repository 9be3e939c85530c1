#include "replayservice/MarkersFile.h"

#include <algorithm>
#include <string>

#include "base/Json.h"

namespace velmorant::MarkersFile {

std::string encode(const std::vector<ReplayMarker>& markers) {
    nlohmann::json list = toJson(markers);
    // Readers of this file take whole seconds only.
    for (size_t i = 0; i < markers.size(); ++i) list[i]["date"] = Json::formatDate(markers[i].date);
    return Json::pretty(list);
}

namespace {

// The file holds whole-second dates ("2025-03-01T18:04:09Z", 20 characters); a date with a
// fraction is not of this file and spoils the list like any other malformed date.
bool datesAreWholeSeconds(const nlohmann::json& list) {
    if (!list.is_array()) return true;  // refused by the decoder
    return std::all_of(list.begin(), list.end(), [](const nlohmann::json& marker) {
        if (!marker.is_object()) return true;
        const auto date = marker.find("date");
        return date == marker.end() || !date->is_string() || date->get_ref<const std::string&>().size() == 20;
    });
}

}  // namespace

std::vector<ReplayMarker> decode(const nlohmann::json& list) {
    if (!datesAreWholeSeconds(list)) return {};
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
