/*
 * Checks how edit decisions travel between memory, JSON and the edits.json file of a recording
 * folder. The first tests turn single decisions and actions into JSON and back, covering defaults
 * and input that must be refused. The later ones let a ProgramTimeline write its list and
 * EditListFile read it. Decoding one decision throws JsonDecodeError on bad input, whereas reading
 * the file answers with an empty list and a log entry, so the two levels are tested in different
 * ways.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "delay/EditListFile.h"
#include "delay/ProgramTimeline.h"
#include "support/TestSupport.h"

using namespace velmorant;
using nlohmann::json;

namespace {

// Differs from the creation date used in `decision`, so a test can tell a date filled in at
// reading from one that was stored.
const Date readingTime = *Json::parseDate("2025-06-01T20:00:00Z");

EditDecision decision(int64_t start, int64_t end, EditAction action, std::string reason = "Test") {
    // The extra 640 ms give the date a part that JSON does not keep, so the loss of precision is
    // exercised.
    return EditDecision{Uuid::random(), start, end, action, std::move(reason),
                        *Json::parseDate("2025-03-01T18:30:05Z") + std::chrono::milliseconds(640), false};
}

// A file that cannot be opened gives an empty string, not an error.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(EditDecision, RoundTripKeepsEveryFieldButTheSubSecondDate) {
    // Besides the four actions, the list covers a cut of zero length, a range that starts below
    // zero, and a decision marked automatic.
    const EditDecision decisions[] = {
        decision(100, 200, EditAction::remove(), "Swearing"),
        decision(150, 160, EditAction::keep()),
        decision(300, 400, EditAction::replace(Uuid::random()), "Sponsor"),
        decision(500, 500, EditAction::cut(), "Blade"),
        EditDecision{Uuid::random(), -5, 7, EditAction::remove(), "Catch-up", readingTime, true},
    };
    for (const auto& d : decisions) {
        // Going through dump and parse tests the text as it would be stored, not just the JSON
        // object in memory.
        auto back = editDecisionFromJson(json::parse(toJson(d).dump()), readingTime);
        auto expected = d;
        // Dates are written in whole seconds, so 18:30:05.640 comes back as 18:30:05.
        expected.createdAt = Json::truncatedToSeconds(d.createdAt);
        EXPECT_EQ(back, expected) << d.reason;
        // Equal decisions must have equal hashes, or lookups in unordered containers would miss
        // them.
        EXPECT_EQ(std::hash<EditDecision>()(back), std::hash<EditDecision>()(expected));
    }
    auto j = toJson(decisions[2]);
    EXPECT_EQ(j["createdAt"], "2025-03-01T18:30:05Z");
    EXPECT_EQ(j["id"], decisions[2].id.toString());
    EXPECT_EQ(j["action"]["replace"]["assetID"], decisions[2].action.assetID().toString());
    EXPECT_EQ(toJson(decisions[3])["action"], json::parse(R"({"cut": {}})"));
    auto cut = editDecisionFromJson(toJson(decisions[3]), readingTime);
    EXPECT_EQ(cut.sourceStart, cut.sourceEnd);
}

TEST(EditDecision, MissingOptionalFieldsTakeTheirDefaults) {
    auto minimal = json::parse(R"({"sourceStart": 10, "sourceEnd": 20, "action": {"remove": {}}})");
    auto a = editDecisionFromJson(minimal, readingTime);
    auto b = editDecisionFromJson(minimal, readingTime);
    EXPECT_FALSE(a.id.isNil());
    EXPECT_NE(a.id, b.id);  // a fresh id each time
    EXPECT_EQ(a.reason, "");
    EXPECT_EQ(a.createdAt, readingTime);
    EXPECT_FALSE(a.isAutomatic);
    EXPECT_EQ(a.action, EditAction::remove());

    // For these four fields an explicit null means the same as a missing key. The required fields
    // refuse null, as the next test shows.
    auto nulls = minimal;
    for (auto key : {"id", "reason", "createdAt", "isAutomatic"}) nulls[key] = nullptr;
    auto c = editDecisionFromJson(nulls, readingTime);
    EXPECT_FALSE(c.id.isNil());
    EXPECT_EQ(c.reason, "");
    EXPECT_EQ(c.createdAt, readingTime);
}

TEST(EditDecision, WrongTypesAndMissingRequiredFieldsFail) {
    auto good = json::parse(R"({"id": "6F1C3B52-51E6-4F4B-9E3B-0C9E9E6B1A11", "sourceStart": 10, "sourceEnd": 20,
        "action": {"keep": {}}, "reason": "r", "createdAt": "2025-03-01T18:30:05Z", "isAutomatic": false})");
    // The unchanged object has to decode first; otherwise each failure below could come from
    // something other than the one field altered.
    ASSERT_NO_THROW(editDecisionFromJson(good, readingTime));
    struct Bad { const char* key; json value; };
    // Nothing is converted to fit: 10.5 is not rounded, the text "10" is not read as a number, and
    // 0 or "false" is not taken for a boolean. A wrong type fails for optional fields too, and
    // does not fall back to the default.
    const Bad bad[] = {
        {"id", 5}, {"id", "not-a-uuid"}, {"sourceStart", "10"}, {"sourceStart", 10.5}, {"sourceStart", nullptr},
        {"sourceEnd", true}, {"action", "remove"}, {"action", nullptr}, {"reason", 3}, {"createdAt", 12},
        {"createdAt", "yesterday"}, {"isAutomatic", "false"}, {"isAutomatic", 0},
    };
    for (const auto& b : bad) {
        auto j = good;
        j[b.key] = b.value;
        EXPECT_THROW(editDecisionFromJson(j, readingTime), JsonDecodeError) << b.key << " = " << b.value.dump();
    }
    for (auto key : {"sourceStart", "sourceEnd", "action"}) {
        auto j = good;
        j.erase(key);
        EXPECT_THROW(editDecisionFromJson(j, readingTime), JsonDecodeError) << key;
    }
    EXPECT_THROW(editDecisionFromJson(json::array(), readingTime), JsonDecodeError);
}

TEST(EditAction, ObjectsThatDoNotNameExactlyOneCaseFail) {
    for (auto text : {R"({})", R"({"keep": {}, "remove": {}})", R"({"restore": {}})"}) {
        // The exception is caught by hand because its text is checked as well. An empty object,
        // two known names and one unknown name all give the same message, so an unknown name does
        // not count as a key found.
        try {
            editActionFromJson(json::parse(text));
            ADD_FAILURE() << text << " decoded";
        } catch (const JsonDecodeError& e) {
            EXPECT_STREQ(e.what(), "Invalid number of keys found, expected one.") << text;
        }
    }
    // Naming one known case is not enough: a replacement needs its asset id, and the value beside
    // the name must be an object.
    EXPECT_THROW(editActionFromJson(json::parse(R"({"replace": {}})")), JsonDecodeError);
    EXPECT_THROW(editActionFromJson(json::parse(R"({"cut": []})")), JsonDecodeError);
    auto asset = Uuid::random();
    EXPECT_NE(EditAction::replace(asset), EditAction::replace(Uuid::random()));
    EXPECT_EQ(editActionFromJson(toJson(EditAction::replace(asset))), EditAction::replace(asset));
    // The log words differ from the names in the JSON, "keep" and "cut", so neither can be derived
    // from the other.
    EXPECT_EQ(EditAction::keep().logWord(), "Restore");
    EXPECT_EQ(EditAction::cut().logWord(), "Blade");
}

TEST(EditListFile, WritesSortedKeysInApplyOrderAndReadsThemBack) {
    test::TemporaryFolder folder;
    ProgramTimeline timeline(FrameRate(1, 30));
    // A timeline without edits still writes a file, holding an empty array.
    timeline.write(folder.path());
    EXPECT_EQ(json::parse(fileText(folder.path() / "edits.json")), json::array());
    EXPECT_TRUE(EditListFile::read(folder.path(), readingTime).empty());

    auto removal = decision(100, 200, EditAction::remove());
    auto restore = decision(150, 160, EditAction::keep());
    timeline.apply(removal);
    timeline.apply(restore);
    timeline.write(folder.path());
    auto text = fileText(folder.path() / "edits.json");
    auto order = {"\"action\"", "\"createdAt\"", "\"id\"", "\"isAutomatic\"", "\"reason\"", "\"sourceEnd\"",
                  "\"sourceStart\""};
    // Each search starts where the previous key was found, so a key that comes earlier than it
    // should is not found from there and the test fails.
    size_t at = 0;
    for (auto key : order) {
        auto found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " missing or out of order";
        at = found;
    }
    EXPECT_NE(text.find("\n  {\n"), std::string::npos);  // pretty-printed
    // The list is written through a temporary file, which must be gone after a successful write.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "edits.json.tmp"));

    auto back = EditListFile::read(folder.path(), readingTime);
    ASSERT_EQ(back.size(), 2u);
    // Ids are compared by position, which checks that the order of applying survives and not only
    // the contents.
    EXPECT_EQ(back[0].id, removal.id);
    EXPECT_EQ(back[1].id, restore.id);
    EXPECT_EQ(back[1].createdAt, Json::truncatedToSeconds(restore.createdAt));
}

TEST(EditListFile, AMissingFileIsAnEmptyListWithoutComplaint) {
    test::TemporaryFolder folder;
    test::LogCapture log;
    EXPECT_TRUE(EditListFile::read(folder.path(), readingTime).empty());
    for (const auto& entry : log.entries()) EXPECT_LT(entry.level, LogLevel::warning) << entry.message;
}

// One undecodable decision makes the whole list empty, which would put removed material back
// on air: that must never happen silently.
TEST(EditListFile, AnUnreadableListIsEmptyAndLogsAWarningNamingTheFileAndTheError) {
    test::TemporaryFolder folder;
    auto path = folder.path() / "edits.json";
    struct Case { const char* content; const char* error; };
    // In the first row a valid removal stands before the broken decision, and it is dropped with
    // it. The second column is the part of the error the log must contain, such as the name of the
    // field with the wrong type.
    const Case cases[] = {
        {R"([{"sourceStart": 1, "sourceEnd": 5, "action": {"remove": {}}},
             {"sourceStart": 9, "sourceEnd": 12, "action": {"keep": {}, "remove": {}}}])",
         "Invalid number of keys found, expected one."},
        {R"([{"sourceStart": "1", "sourceEnd": 5, "action": {"remove": {}}}])", "sourceStart"},
        {R"({"sourceStart": 1})", "expected an array"},
        {R"([{"sourceStart": 1,)", "not valid JSON"},
    };
    for (const auto& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the list is read. Opening it also empties the file left by the previous case.
        std::ofstream(path) << c.content;
        // A new capture for each case keeps the warning of an earlier one from satisfying this
        // check.
        test::LogCapture log;
        EXPECT_TRUE(EditListFile::read(folder.path(), readingTime).empty()) << c.content;
        auto entries = log.entries();
        auto warning = std::find_if(entries.begin(), entries.end(), [](const LogEntry& e) {
            return e.level == LogLevel::warning && e.category == LogCategory::storage;
        });
        ASSERT_NE(warning, entries.end()) << c.content;
        EXPECT_NE(warning->message.find(path.string()), std::string::npos) << warning->message;
        EXPECT_NE(warning->message.find(c.error), std::string::npos) << warning->message;
    }
}

TEST(EditListFile, AWriteFailureIsLoggedAndLeavesTheListAndTheOldFileAlone) {
    test::TemporaryFolder folder;
    ProgramTimeline timeline(FrameRate(1, 30));
    timeline.apply(decision(1, 2, EditAction::remove()));
    timeline.write(folder.path());
    // Holds the first removal only. The second is applied after this, so a write that got through
    // would change the text.
    auto before = fileText(folder.path() / "edits.json");

    timeline.apply(decision(3, 4, EditAction::remove()));
    test::LogCapture log;
    // The folder does not exist. The write reports this through the log and does not throw, and
    // the timeline keeps both edits.
    timeline.write(folder.path() / "no such folder");
    auto entries = log.entries();
    auto error = std::find_if(entries.begin(), entries.end(), [](const LogEntry& e) {
        return e.message.starts_with("Cannot save the edit list: ");
    });
    ASSERT_NE(error, entries.end());
    EXPECT_EQ(error->level, LogLevel::error);
    EXPECT_EQ(error->category, LogCategory::storage);
    // The message has to go on after the prefix, so that the log gives a cause.
    EXPECT_GT(error->message.size(), std::string("Cannot save the edit list: ").size());
    EXPECT_EQ(timeline.editCount(), 2);

    // A folder in the way of the temporary file fails the write even for root.
    std::filesystem::create_directory(folder.path() / "edits.json.tmp");
    test::LogCapture blocked;
    timeline.write(folder.path());
    // The new text goes to the temporary name first, so a failure there never touches the list
    // saved before. The separate capture shows that one failed write logs one entry.
    EXPECT_EQ(fileText(folder.path() / "edits.json"), before);
    EXPECT_EQ(blocked.entries().size(), 1u);
}
