/*
 * Saves and loads a recording's edit list, keeping the order of its decisions. Decoding is all or
 * nothing: decisionsFromJson() throws at the first bad element, and read() turns that into a
 * logged warning and an empty list. Errors from write() reach the caller instead.
 */
#include "delay/EditListFile.h"

#include <system_error>

#include <fmt/format.h>

#include "diagnostics/AppLog.h"

namespace velmorant::EditListFile {

nlohmann::json toJson(const std::vector<EditDecision>& decisions) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& d : decisions) array.push_back(velmorant::toJson(d));
    return array;
}

std::vector<EditDecision> decisionsFromJson(const nlohmann::json& json, Date readingTime) {
    if (!json.is_array()) throw JsonDecodeError("edit list: expected an array");
    std::vector<EditDecision> decisions;
    decisions.reserve(json.size());
    size_t index = 0;
    for (const auto& element : json) {
        try {
            decisions.push_back(editDecisionFromJson(element, readingTime));
        } catch (const JsonDecodeError& e) {
            // Adds the zero-based position to the message, so a fault in the third element reads
            // "decision 2: …".
            throw JsonDecodeError(fmt::format("decision {}: {}", index, e.what()));
        }
        ++index;
    }
    return decisions;
}

void write(const std::vector<EditDecision>& decisions, const std::filesystem::path& folder) {
    writeJsonAtomically(folder / fileName, toJson(decisions));
}

std::vector<EditDecision> read(const std::filesystem::path& folder, Date readingTime) {
    auto path = folder / fileName;
    std::error_code ec;
    // Only a file known to be missing returns quietly. If the check itself fails, reading goes
    // ahead, so that a failure there ends in the warning below.
    if (!std::filesystem::exists(path, ec) && !ec) return {};
    try {
        return decisionsFromJson(Json::readFile(path), readingTime);
    } catch (const std::exception& e) {
        AppLog::shared().warning(LogCategory::storage, [&] {
            return fmt::format("Edit list {} could not be read and is ignored; removed material may air: {}",
                               path.string(), e.what());
        });
        return {};
    }
}

}  // namespace velmorant::EditListFile
