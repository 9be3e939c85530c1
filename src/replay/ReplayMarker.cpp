/*
 * Converts markers to and from their JSON records and hashes them. Writing and reading share one
 * table of category names, toString, which the reverse lookup searches. Dates go through a pair of
 * helpers that split off the fraction of a second and leave the whole seconds to the Json
 * functions, so that nanoseconds survive a round trip. Reading stops at the first bad field by
 * throwing, and a list is read marker by marker, so one bad record discards the whole list.
 */
#include "replay/ReplayMarker.h"

#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "base/Hash.h"

namespace velmorant {

std::string_view toString(MarkerCategory category) {
    switch (category) {
        case MarkerCategory::goal: return "goal";
        case MarkerCategory::bigMoment: return "bigMoment";
        case MarkerCategory::shot: return "shot";
        case MarkerCategory::foul: return "foul";
        case MarkerCategory::interview: return "interview";
        case MarkerCategory::misc: return "misc";
        case MarkerCategory::problem: return "problem";
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new category lacks a name.
    return "misc";
}

std::optional<MarkerCategory> markerCategoryFromString(std::string_view text) {
    // Only categories listed in allCases can be read back, so a new one has to be added there as
    // well as to toString.
    for (auto category : MarkerCategories::allCases)
        if (toString(category) == text) return category;
    return std::nullopt;
}

namespace {

// "2025-03-01T18:30:05.040Z": the fewest of 3, 6 or 9 fraction digits that hold the date exactly.
std::string formatMarkerDate(Date date) {
    using namespace std::chrono;
    // Rounding down, not toward zero, keeps the fraction non-negative before 1970 too: -0.25 s
    // becomes -1 s plus 750 ms.
    auto whole = floor<seconds>(date);
    int64_t nanos = duration_cast<nanoseconds>(date - whole).count();
    std::string text = Json::formatDate(whole);
    text.pop_back();  // 'Z'
    // 40,000,000 ns gives ".040", 40,001,000 ns gives ".040001" and 40,000,500 ns needs all nine
    // digits, ".040000500".
    if (nanos % 1'000'000 == 0) return fmt::format("{}.{:03d}Z", text, nanos / 1'000'000);
    if (nanos % 1'000 == 0) return fmt::format("{}.{:06d}Z", text, nanos / 1'000);
    return fmt::format("{}.{:09d}Z", text, nanos);
}

// Whole seconds ("…:05Z") or a fraction of 1 to 9 digits ("…:05.04Z"), as seconds and
// nanoseconds; absent when malformed.
std::optional<std::pair<std::chrono::sys_seconds, std::chrono::nanoseconds>> parseMarkerDate(std::string_view text) {
    using namespace std::chrono;
    // 20 characters is the length of "2025-03-01T18:30:05Z"; a fraction can only make the text
    // longer, with its point at index 19.
    if (text.size() < 20) return std::nullopt;
    if (text.size() == 20) {
        auto whole = Json::parseDateSeconds(text);
        if (!whole) return std::nullopt;
        return std::pair{*whole, 0ns};
    }
    if (text[19] != '.' || (text.back() != 'Z' && text.back() != 'z')) return std::nullopt;
    std::string_view fraction = text.substr(20, text.size() - 21);
    // At most nine digits keeps the value below one second and far from overflow.
    if (fraction.empty() || fraction.size() > 9) return std::nullopt;
    int64_t nanos = 0;
    for (char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        nanos = nanos * 10 + (c - '0');
    }
    // Scales the digits read to nanoseconds: "04" gives 4, then seven more factors of ten make
    // 40,000,000.
    for (size_t i = fraction.size(); i < 9; ++i) nanos *= 10;
    // The text without its fraction is again a 20-character date, so both forms share the same
    // check of the date itself.
    std::string whole(text.substr(0, 19));
    whole += 'Z';
    auto wholeSeconds = Json::parseDateSeconds(whole);
    if (!wholeSeconds) return std::nullopt;
    return std::pair{*wholeSeconds, nanoseconds(nanos)};
}

}  // namespace

nlohmann::json toJson(const ReplayMarker& m) {
    return nlohmann::json{{"id", m.id.toString()},
                          {"seriesID", m.seriesID.toString()},
                          {"frame", m.frame},
                          {"date", formatMarkerDate(m.date)},
                          {"category", std::string(toString(m.category))},
                          {"label", m.label},
                          {"colorHex", m.colorHex},
                          {"notes", m.notes}};
}

ReplayMarker replayMarkerFromJson(const nlohmann::json& j) {
    Json::requireObject(j, "marker");
    ReplayMarker m;
    m.id = Json::uuidAt(j, "id");
    m.seriesID = Json::uuidAt(j, "seriesID");
    m.frame = Json::int64At(j, "frame");
    auto dateText = Json::stringAt(j, "date");
    auto parts = parseMarkerDate(dateText);
    // Two separate errors: here the text is not a date at all, while below it is well formed but
    // falls outside the range a Date can hold.
    if (!parts) throw JsonDecodeError(fmt::format("\"date\": not an ISO-8601 date: {}", dateText));
    auto date = Json::dateFromSeconds(parts->first, parts->second);
    if (!date) throw JsonDecodeError(fmt::format("\"date\": {}: {}", Json::dateOutOfRange, dateText));
    m.date = *date;
    auto categoryText = Json::stringAt(j, "category");
    auto category = markerCategoryFromString(categoryText);
    if (!category) throw JsonDecodeError(fmt::format("\"category\": unknown category \"{}\"", categoryText));
    m.category = *category;
    m.label = Json::stringAt(j, "label");
    m.colorHex = Json::stringAt(j, "colorHex");
    m.notes = Json::stringAt(j, "notes");
    return m;
}

nlohmann::json toJson(const std::vector<ReplayMarker>& markers) {
    auto array = nlohmann::json::array();
    for (const auto& m : markers) array.push_back(toJson(m));
    return array;
}

std::vector<ReplayMarker> replayMarkersFromJson(const nlohmann::json& json) {
    if (!json.is_array()) throw JsonDecodeError("markers: expected an array");
    std::vector<ReplayMarker> markers;
    markers.reserve(json.size());
    for (const auto& item : json) markers.push_back(replayMarkerFromJson(item));
    return markers;
}

}  // namespace velmorant

// Mixes in the same eight fields that the defaulted == compares, so equal markers hash alike. The
// date enters as its raw tick count and the category as its integer value.
size_t std::hash<velmorant::ReplayMarker>::operator()(const velmorant::ReplayMarker& m) const noexcept {
    size_t seed = std::hash<velmorant::Uuid>()(m.id);
    velmorant::hashCombine(seed, std::hash<velmorant::Uuid>()(m.seriesID));
    velmorant::hashCombine(seed, std::hash<int64_t>()(m.frame));
    velmorant::hashCombine(seed, std::hash<int64_t>()(m.date.time_since_epoch().count()));
    velmorant::hashCombine(seed, std::hash<int>()(int(m.category)));
    velmorant::hashCombine(seed, std::hash<std::string>()(m.label));
    velmorant::hashCombine(seed, std::hash<std::string>()(m.colorHex));
    velmorant::hashCombine(seed, std::hash<std::string>()(m.notes));
    return seed;
}
