/*
 * Both directions of the marker file are checked against one pair of sample markers: encoding must
 * give an exact text, and a file written to a temporary folder must decode to equal markers. The
 * refusal cases start from the encoder's own output, so the one spoilt detail accounts for the
 * empty result.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/Json.h"
#include "replayservice/MarkersFile.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {

// Both parse results are dereferenced unchecked, so `id` must be a well-formed UUID.
ReplayMarker marker(const char* id, int64_t frame, MarkerCategory category, std::string notes) {
    ReplayMarker m;
    m.id = *Uuid::parse(id);
    m.seriesID = *Uuid::parse("6f1c7a52-3b1e-4c55-9e0b-0a4f4a6c2d11");
    m.frame = frame;
    m.date = *Json::parseDate("2025-03-01T18:04:09Z");
    m.category = category;
    m.label = "GOAL";
    m.colorHex = "#34C759";
    m.notes = std::move(notes);
    return m;
}

// The two ends of int64_t catch a frame number that passes through a double: 9223372036854775807
// would come back as 9223372036854775808.
const std::vector<ReplayMarker> sample{
    marker("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", std::numeric_limits<int64_t>::min(), MarkerCategory::goal, ""),
    marker("ffffffff-0000-4000-8000-abcdefabcdef", std::numeric_limits<int64_t>::max(), MarkerCategory::problem,
           "keeper's \"save\""),
};

}  // namespace

TEST(MarkersFile, WritesTheAgreedFormExactly) {
    // The ids go in as lower case and are expected in upper case; the keys stand in alphabetical
    // order and the text ends with a newline.
    const std::string expected = R"([
  {
    "category": "goal",
    "colorHex": "#34C759",
    "date": "2025-03-01T18:04:09Z",
    "frame": -9223372036854775808,
    "id": "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",
    "label": "GOAL",
    "notes": "",
    "seriesID": "6F1C7A52-3B1E-4C55-9E0B-0A4F4A6C2D11"
  },
  {
    "category": "problem",
    "colorHex": "#34C759",
    "date": "2025-03-01T18:04:09Z",
    "frame": 9223372036854775807,
    "id": "FFFFFFFF-0000-4000-8000-ABCDEFABCDEF",
    "label": "GOAL",
    "notes": "keeper's \"save\"",
    "seriesID": "6F1C7A52-3B1E-4C55-9E0B-0A4F4A6C2D11"
  }
]
)";
    EXPECT_EQ(MarkersFile::encode(sample), expected);
    // A date between seconds is written in whole seconds, toward the past.
    auto late = sample;
    // 18:04:09.999 must still be written as 18:04:09; rounding to the nearest second would give
    // 18:04:10.
    late[0].date += std::chrono::milliseconds(999);
    EXPECT_EQ(MarkersFile::encode(late), expected);
    EXPECT_EQ(MarkersFile::encode({}), "[]\n");
}

TEST(MarkersFile, RoundTripsThroughTheFileAndRefusesAnyMalformedMarkerAsAWhole) {
    test::TemporaryFolder folder;
    MarkersFile::write(folder.path(), sample);
    EXPECT_EQ(MarkersFile::decode(Json::readFile(folder.path() / "markers.json")), sample);

    const nlohmann::json good = nlohmann::json::parse(MarkersFile::encode(sample));
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> spoil;
    };
    const Case cases[] = {
        {"category in the wrong case", [](nlohmann::json& j) { j[1]["category"] = "Goal"; }},
        {"missing key", [](nlohmann::json& j) { j[1].erase("notes"); }},
        {"frame as text", [](nlohmann::json& j) { j[1]["frame"] = "12"; }},
        {"malformed date", [](nlohmann::json& j) { j[1]["date"] = "2025-03-01 18:04:09"; }},
        {"date with a fraction of a second", [](nlohmann::json& j) { j[1]["date"] = "2025-03-01T18:04:09.500Z"; }},
        {"malformed id", [](nlohmann::json& j) { j[1]["id"] = "not-a-uuid"; }},
        {"not an array", [](nlohmann::json& j) { j = nlohmann::json::object(); }},
        {"element not an object", [](nlohmann::json& j) { j[1] = 3; }},
    };
    for (const auto& c : cases) {
        // Each case spoils a fresh copy, so damage never adds up. Where element 1 is spoilt,
        // element 0 stays valid, and the empty result shows that one bad marker drops the good one
        // too.
        nlohmann::json spoilt = good;
        c.spoil(spoilt);
        EXPECT_TRUE(MarkersFile::decode(spoilt).empty()) << c.name;
    }
}
