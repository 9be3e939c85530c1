/*
 * Rounds a performance reading and converts it to and from a JSON object. Writing and reading use
 * the same key names and must change together. An absent launch time survives the round trip,
 * since it is written as null and null is read back as absent.
 */
#include "diagnostics/PerfSnapshot.h"

#include <cmath>

#include "base/Json.h"

namespace velmorant {

// Works on a copy and leaves this reading as it was. A busy fraction of 0.126 becomes 0.13 and a
// longest stall of 62.5 ms becomes 63.
PerfSnapshot PerfSnapshot::rounded() const {
    PerfSnapshot result = *this;
    // std::round rounds halves away from zero.
    result.busyFraction = std::round(busyFraction * 100) / 100;
    result.maxStallMs = std::round(maxStallMs);
    result.cpuPercent = std::round(cpuPercent);
    result.footprintMB = std::round(footprintMB);
    if (launchToFirstWindowMs) result.launchToFirstWindowMs = std::round(*launchToFirstWindowMs);
    return result;
}

nlohmann::json PerfSnapshot::toJson() const {
    return {{"busyFraction", busyFraction},
            {"stalls50", stalls50},
            {"stalls100", stalls100},
            {"maxStallMs", maxStallMs},
            {"cpuPercent", cpuPercent},
            {"footprintMB", footprintMB},
            {"launchToFirstWindowMs", launchToFirstWindowMs ? nlohmann::json(*launchToFirstWindowMs) : nullptr}};
}

PerfSnapshot PerfSnapshot::fromJson(const nlohmann::json& object) {
    Json::requireObject(object, "performance snapshot");
    PerfSnapshot result;
    result.busyFraction = Json::doubleAt(object, "busyFraction");
    result.stalls50 = Json::int64At(object, "stalls50");
    result.stalls100 = Json::int64At(object, "stalls100");
    result.maxStallMs = Json::doubleAt(object, "maxStallMs");
    result.cpuPercent = Json::doubleAt(object, "cpuPercent");
    result.footprintMB = Json::doubleAt(object, "footprintMB");
    // Looked up with find because the key may be missing, which the const operator[] does not
    // allow.
    if (auto launch = object.find("launchToFirstWindowMs"); launch != object.end() && !launch->is_null()) {
        // Without this check a string would raise the JSON library's own type error instead of
        // JsonDecodeError.
        if (!launch->is_number()) throw JsonDecodeError("launchToFirstWindowMs is not a number");
        result.launchToFirstWindowMs = launch->get<double>();
    }
    return result;
}

}  // namespace velmorant
