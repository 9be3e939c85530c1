/*
 * Checks that replay markers survive the trip to JSON and back, and that malformed ones are
 * refused with JsonDecodeError. Most tests build one marker, turn it into JSON, spoil or replace a
 * single key and decode it again, so a failure points at that key. Dates get the most attention:
 * they must keep their fraction down to the nanosecond and stay within what the clock type can
 * hold.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "base/Json.h"
#include "replay/ReplayMarker.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {

// Both ids are random, so two calls give unequal markers. Tests that need equal ones copy a marker
// instead.
ReplayMarker marker(Date date) {
    ReplayMarker m;
    m.id = Uuid::random();
    m.seriesID = Uuid::random();
    m.frame = 4711;
    m.date = date;
    m.category = MarkerCategory::bigMoment;
    m.label = "BIG MOMENT";
    m.colorHex = "#FFCC00";
    m.notes = "";
    return m;
}

// 2025-03-01T18:30:05Z plus a fraction.
Date at(std::chrono::nanoseconds fraction) {
    return *Json::parseDate("2025-03-01T18:30:05Z") + std::chrono::duration_cast<Date::duration>(fraction);
}

}  // namespace

TEST(MarkerCategory, CasesAndDigitCategories) {
    ASSERT_EQ(MarkerCategories::allCases.size(), 7u);
    EXPECT_EQ(MarkerCategories::allCases.back(), MarkerCategory::problem);
    ASSERT_EQ(MarkerCategories::digitCategories.size(), 6u);
    // The digit categories are the first six cases in the same order, which leaves out the
    // seventh, problem.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(MarkerCategories::digitCategories[i], MarkerCategories::allCases[i]);
    for (auto c : MarkerCategories::allCases) EXPECT_EQ(markerCategoryFromString(toString(c)), c);
    EXPECT_EQ(toString(MarkerCategory::bigMoment), "bigMoment");
}

TEST(ReplayMarker, FileRoundTripKeepsEveryFieldIncludingSubSecondDates) {
    using namespace std::chrono;
    test::TemporaryFolder folder;
    // The four fractions need 0, 3, 9 and 6 digits when written, so each length of the written
    // fraction is covered.
    std::vector<ReplayMarker> markers{marker(at(0ns)), marker(at(40ms)), marker(at(33'366'667ns)),
                                      marker(at(500us))};
    // Quotes and a line break have to be escaped in the file and restored on reading.
    markers[1].notes = "keeper's \"save\"\nsecond line";
    markers[2].category = MarkerCategory::problem;
    auto file = folder.path() / ReplayMarker::fileName;
    writeJsonAtomically(file, toJson(markers));

    auto back = replayMarkersFromJson(Json::readFile(file));
    EXPECT_EQ(back, markers);

    auto text = Json::pretty(toJson(markers));
    EXPECT_NE(text.find("\"date\": \"2025-03-01T18:30:05.040Z\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"date\": \"2025-03-01T18:30:05.033366667Z\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"date\": \"2025-03-01T18:30:05.000500Z\""), std::string::npos) << text;
    EXPECT_LT(text.find("\"category\""), text.find("\"colorHex\""));  // keys sorted
}

TEST(ReplayMarker, ReadsDatesWithOrWithoutFractions) {
    using namespace std::chrono;
    auto json = toJson(marker(at(0ns)));
    // Fraction digits count by their place after the point: .5 means 500 ms, not 5 of some fixed
    // unit.
    for (auto [text, fraction] : std::vector<std::pair<std::string, nanoseconds>>{
             {"2025-03-01T18:30:05Z", 0ns}, {"2025-03-01T18:30:05.5Z", 500ms}, {"2025-03-01T18:30:05.123456789Z", 123'456'789ns}}) {
        json["date"] = text;
        EXPECT_EQ(replayMarkerFromJson(json).date, at(fraction)) << text;
    }
    // In turn: a point without digits, ten digits where nine are the limit, no closing Z, a space
    // in place of the T, and no date at all.
    for (const char* bad : {"2025-03-01T18:30:05.Z", "2025-03-01T18:30:05.1234567891Z", "2025-03-01T18:30:05.12",
                            "2025-03-01 18:30:05Z", "yesterday"}) {
        json["date"] = bad;
        EXPECT_THROW(replayMarkerFromJson(json), JsonDecodeError) << bad;
    }
}

TEST(ReplayMarker, DatesADateCannotHoldAreRefusedWithOrWithoutAFraction) {
    auto json = toJson(marker(at({})));
    // The latest date is the largest signed 64-bit count of nanoseconds since 1970,
    // 9223372036.854775807 s. Hence .8 in its last second still fits, while .9 below does not. At
    // the early end the limit is the whole second 00:12:44, and even the last nanosecond before it
    // is refused.
    for (const char* inside : {"2262-04-11T23:47:16Z", "2262-04-11T23:47:16.854775807Z", "2262-04-11T23:47:16.8Z",
                               "1677-09-21T00:12:44Z", "1677-09-21T00:12:44.000000001Z"}) {
        json["date"] = inside;
        auto m = replayMarkerFromJson(json);
        EXPECT_EQ(replayMarkerFromJson(toJson(m)), m) << inside;  // written back exactly
    }
    json["date"] = "2262-04-11T23:47:16.854775807Z";
    EXPECT_EQ(replayMarkerFromJson(json).date, Date::max());
    for (const char* outside : {"2262-04-11T23:47:17Z", "2262-04-11T23:47:16.854775808Z", "2262-04-11T23:47:16.9Z",
                                "1677-09-21T00:12:43Z", "1677-09-21T00:12:43.999999999Z", "4050-03-01T18:30:05.5Z",
                                "0000-01-01T00:00:00Z"}) {
        json["date"] = outside;
        try {
            replayMarkerFromJson(json);
            // Reached only when decoding did not throw. The exception is caught by hand because
            // its text matters: it must name the key and say the date is out of range, not merely
            // unreadable.
            ADD_FAILURE() << outside;
        } catch (const JsonDecodeError& e) {
            EXPECT_NE(std::string(e.what()).find("\"date\": date outside"), std::string::npos) << e.what();
        }
    }
}

TEST(ReplayMarker, DecodingNeedsAllEightKeysOfTheRightTypes) {
    auto good = toJson(marker(at({})));
    for (const char* key : {"id", "seriesID", "frame", "date", "category", "label", "colorHex", "notes"}) {
        // A fresh copy for each key, so exactly one is missing at a time.
        auto json = good;
        json.erase(key);
        EXPECT_THROW(replayMarkerFromJson(json), JsonDecodeError) << key;
    }
    struct Case {
        const char* key;
        nlohmann::json value;
    } wrong[] = {{"category", "replay"}, {"category", "Goal"}, {"frame", 1.5},   {"frame", "12"},
                 {"notes", nullptr},      {"label", 3},         {"id", "nope"}, {"seriesID", 7}};
    // Category names are matched exactly, including case. Numbers are not rounded or parsed from
    // text, and null does not pass for empty notes.
    for (const auto& c : wrong) {
        auto json = good;
        json[c.key] = c.value;
        EXPECT_THROW(replayMarkerFromJson(json), JsonDecodeError) << c.key << " = " << c.value.dump();
    }
    auto list = nlohmann::json::array({good, good});
    // One bad element makes the whole list fail; the good one before it is not returned alone.
    list[1]["category"] = "replay";
    EXPECT_THROW(replayMarkersFromJson(list), JsonDecodeError);
}

TEST(ReplayMarker, EqualityAndHashCoverEveryField) {
    auto a = marker(at({}));
    auto b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ReplayMarker>()(a), std::hash<ReplayMarker>()(b));
    b.notes = "different";
    EXPECT_NE(a, b);
    std::unordered_set<ReplayMarker> set{a, b};
    EXPECT_EQ(set.size(), 2u);
    auto c = a;
    // The smallest step a date can take is enough to make two markers differ.
    c.date += std::chrono::nanoseconds(1);
    EXPECT_NE(a, c);
}
