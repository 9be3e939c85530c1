#pragma once
// A marker pins one frame of one recording series, with a category, a short label, a colour
// and free notes. The series folder keeps the list as "markers.json": a JSON array of these
// records, pretty-printed with sorted keys.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "base/Uuid.h"

namespace velmorant {

enum class MarkerCategory { goal, bigMoment, shot, foul, interview, misc, problem };

namespace MarkerCategories {
constexpr std::array<MarkerCategory, 7> allCases{MarkerCategory::goal,  MarkerCategory::bigMoment,
                                                 MarkerCategory::shot,  MarkerCategory::foul,
                                                 MarkerCategory::interview, MarkerCategory::misc,
                                                 MarkerCategory::problem};
/// The categories of the digit keys: every case but `problem`, in order.
constexpr std::array<MarkerCategory, 6> digitCategories{MarkerCategory::goal, MarkerCategory::bigMoment,
                                                        MarkerCategory::shot, MarkerCategory::foul,
                                                        MarkerCategory::interview, MarkerCategory::misc};
}  // namespace MarkerCategories

/// "goal", "bigMoment", "shot", "foul", "interview", "misc", "problem".
std::string_view toString(MarkerCategory category);
/// Exact match of the raw text only.
std::optional<MarkerCategory> markerCategoryFromString(std::string_view text);

struct ReplayMarker {
    static constexpr const char* fileName = "markers.json";

    Uuid id;
    Uuid seriesID;
    /// Frame number on the series timeline.
    int64_t frame = 0;
    /// Wall-clock date of the frame.
    Date date;
    MarkerCategory category = MarkerCategory::misc;
    std::string label;
    /// "#" followed by six hexadecimal digits (red, green, blue).
    std::string colorHex;
    /// Empty when none.
    std::string notes;

    bool operator==(const ReplayMarker&) const = default;
};

/// All eight keys, always present. The date is ISO-8601 UTC with as many fraction digits as
/// it needs (3, 6 or 9) to read back exactly; frame dates rarely fall on whole milliseconds.
nlohmann::json toJson(const ReplayMarker& marker);
/// Strict: a missing key, a value of the wrong type or an unknown category throws
/// JsonDecodeError. Dates are read with or without a fraction of a second.
ReplayMarker replayMarkerFromJson(const nlohmann::json& json);

/// The contents of "markers.json"; reading fails as a whole when any marker is malformed.
nlohmann::json toJson(const std::vector<ReplayMarker>& markers);
std::vector<ReplayMarker> replayMarkersFromJson(const nlohmann::json& json);

}  // namespace velmorant

template <>
struct std::hash<velmorant::ReplayMarker> {
    size_t operator()(const velmorant::ReplayMarker& marker) const noexcept;
};
