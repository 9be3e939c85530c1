/*
 * Checks how the four overlay slots are filled in, written to JSON and read back, and how title
 * texts are summarised and compared. Reading has two levels of strictness: one setting throws only
 * when its number is unusable and otherwise falls back to default values, while a stored list
 * never throws here and gives the defaults instead. A list that can be read still passes through
 * the normalising step, so callers get slots 1 to 4 in order.
 */
#include <gtest/gtest.h>

#include "base/Json.h"
#include "program/OverlaySetting.h"

using namespace velmorant;
using nlohmann::json;

namespace {
const TitleContent coach{TitleTemplate::lowerThird, "Anna Berg", "Head coach", TitleAccent::orange};
}

TEST(OverlaySetting, DefaultsAndNormalising) {
    auto defaults = OverlaySetting::defaults();
    ASSERT_EQ(defaults.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(defaults[size_t(i)].number, i + 1);
        EXPECT_FALSE(defaults[size_t(i)].content);
        EXPECT_TRUE(defaults[size_t(i)].fades);
    }
    EXPECT_EQ(OverlaySetting::normalised({}), defaults);

    // Slot 7 lies outside 1 to 4 and is dropped. Number 3 comes twice and the first entry wins, so
    // the later empty one does not erase the title.
    auto slots = OverlaySetting::normalised({{3, OverlayContent::title(coach), false}, {7, std::nullopt, true},
                                             {3, std::nullopt, true}});
    ASSERT_EQ(slots.size(), 4u);
    // Slots that the input does not name are filled with their defaults; index i holds number i +
    // 1.
    for (int i : {0, 1, 3}) EXPECT_EQ(slots[size_t(i)], (OverlaySetting{i + 1, std::nullopt, true}));
    EXPECT_EQ(slots[2], (OverlaySetting{3, OverlayContent::title(coach), false}));
}

TEST(OverlaySetting, EncodesTitlesAndMedia) {
    OverlaySetting centred{2, OverlayContent::title({TitleTemplate::centre, "Final", "Score", TitleAccent::red}), true};
    EXPECT_EQ(toJson(centred), json::parse(R"({"number":2,"fades":true,"content":{"title":{"_0":
        {"template":"centre","line1":"Final","line2":"Score","accent":"red"}}}})"));

    // The id is parsed from lower case but written in upper case, so the stored text does not
    // depend on how the id was typed.
    auto id = *Uuid::parse("5c0f1234-abcd-4000-8000-00000000beef");
    auto media = toJson(OverlaySetting{1, OverlayContent::media(id), false});
    EXPECT_EQ(media["content"]["media"]["_0"], "5C0F1234-ABCD-4000-8000-00000000BEEF");
    EXPECT_EQ(media["fades"], false);
    // An empty slot leaves the content key out instead of writing null.
    EXPECT_FALSE(toJson(OverlaySetting{4, std::nullopt, true}).contains("content"));

    // Going through dump and parse compares the settings after a real trip through text, not just
    // through the JSON object in memory.
    for (const auto& s : {centred, OverlaySetting{1, OverlayContent::media(id), false}})
        EXPECT_EQ(overlaySettingFromJson(json::parse(toJson(s).dump())), s);
}

TEST(OverlaySetting, DecodesLeniently) {
    struct Case { const char* text; OverlaySetting expected; };
    const auto id = *Uuid::parse("5C0F1234-ABCD-4000-8000-00000000BEEF");
    // Content that cannot be used leaves the slot empty but keeps the setting: a bad id, media and
    // title together, or neither of them. Inside a title each field falls back by itself: an
    // unknown template becomes lowerThird, an unknown accent blue, and a line that is not a string
    // becomes empty. An unknown key beside the title, such as "other", does no harm.
    const Case cases[] = {
        {R"({"number":1})", {1, std::nullopt, true}},
        {R"({"number":1,"fades":"no","content":null})", {1, std::nullopt, true}},
        {R"({"number":2,"fades":false,"content":{"media":{"_0":"5c0f1234-abcd-4000-8000-00000000beef"}}})",
         {2, OverlayContent::media(id), false}},
        {R"({"number":2,"content":{"media":{"_0":"not-a-uuid"}}})", {2, std::nullopt, true}},
        {R"({"number":2,"content":{"media":{"_0":42}}})", {2, std::nullopt, true}},
        {R"({"number":2,"content":{"media":{"_0":"5C0F1234-ABCD-4000-8000-00000000BEEF"},"title":{"_0":{}}}})",
         {2, std::nullopt, true}},
        {R"({"number":2,"content":{}})", {2, std::nullopt, true}},
        {R"({"number":2,"content":{"title":{"_0":"text"}}})", {2, std::nullopt, true}},
        {R"({"number":3,"content":{"title":{"_0":{"line1":"Anna"}}}})",
         {3, OverlayContent::title({TitleTemplate::lowerThird, "Anna", "", TitleAccent::blue}), true}},
        {R"({"number":3,"content":{"title":{"_0":{"template":"banner","accent":"teal","line1":7,"line2":"x"}}}})",
         {3, OverlayContent::title({TitleTemplate::lowerThird, "", "x", TitleAccent::blue}), true}},
        {R"({"number":3,"content":{"title":{"_0":{"template":"centre","accent":"purple"}},"other":1}})",
         {3, OverlayContent::title({TitleTemplate::centre, "", "", TitleAccent::purple}), true}},
    };
    for (const auto& c : cases) EXPECT_EQ(overlaySettingFromJson(json::parse(c.text)), c.expected) << c.text;

    // The number is the one field with no fallback: it must be present and a whole number, and the
    // setting itself must be an object.
    for (const char* bad : {R"({})", R"({"number":"1"})", R"({"number":1.5})", R"([])"})
        EXPECT_THROW(overlaySettingFromJson(json::parse(bad)), JsonDecodeError) << bad;
}

TEST(OverlaySetting, ContentWithNeitherOrBothCasesNamesTheKeyCount) {
    // Only the known keys count: "other" alone is treated like an empty object, and media with
    // title is one too many.
    for (const char* text : {R"({})", R"({"other":{}})", R"({"media":{"_0":"x"},"title":{"_0":{}}})"}) {
        try {
            overlayContentFromJson(json::parse(text));
            ADD_FAILURE() << text;
        } catch (const JsonDecodeError& e) {
            EXPECT_STREQ(e.what(), "Invalid number of keys found, expected one.") << text;
        }
    }
}

TEST(OverlaySetting, AStoredListIsNormalisedAndAnUnreadableOneGivesTheDefaults) {
    // Number 9 is dropped, slots 1 to 3 are filled in, and slot 4 at index 3 keeps its own fades
    // value.
    auto list = overlaySettingsFromJson(json::parse(R"([{"number":4,"fades":false},{"number":9}])"));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_FALSE(list[3].fades);
    // One entry without a number discards the whole list, the readable entry included.
    EXPECT_EQ(overlaySettingsFromJson(json::parse(R"([{"number":1},{"fades":true}])")), OverlaySetting::defaults());
    EXPECT_EQ(overlaySettingsFromJson(json::parse(R"({"number":1})")), OverlaySetting::defaults());
}

TEST(TitleContent, Summary) {
    struct Case { const char* line1; const char* line2; const char* summary; };
    // Spaces and tabs around each line are trimmed first, and the dash appears only when both
    // lines still have text.
    for (auto c : {Case{"  Anna Berg \t", "Head coach", "Anna Berg — Head coach"}, Case{" ", "\t ", "Empty title"},
                   Case{"", "Head coach", "Head coach"}, Case{"Anna", "", "Anna"}})
        EXPECT_EQ((TitleContent{TitleTemplate::lowerThird, c.line1, c.line2, TitleAccent::blue}.summary()), c.summary);
}

TEST(TitleContent, ComparesAndHashesByValue) {
    TitleContent a = coach, b = coach;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<TitleContent>()(a), std::hash<TitleContent>()(b));
    b.accent = TitleAccent::blue;
    EXPECT_NE(a, b);
    b = coach;
    b.template_ = TitleTemplate::centre;
    EXPECT_NE(a, b);
    EXPECT_EQ(titleTemplateFromString("centre"), TitleTemplate::centre);
    // Names are matched with their case, so "Blue" is not the accent blue.
    EXPECT_FALSE(titleAccentFromString("Blue"));
}
