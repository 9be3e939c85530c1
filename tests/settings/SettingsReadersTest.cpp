/*
 * Runs stored JSON values through the readers for flags, numbers, integers and text, and compares
 * the results with tables. A reader accepts some values of another kind, such as a number kept as
 * text, and answers with an empty optional for an absent or unusable value. Callers can therefore
 * tell a stored false or zero from a setting that has no usable value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "settings/SettingsReaders.h"

namespace velmorant {
namespace {

using nlohmann::json;

TEST(SettingsReaders, Flag) {
    struct Case {
        std::optional<json> stored;
        std::optional<bool> expected;
    };
    // Text "yes", "TRUE" and "1" read as true, while "on" reads as false and not as unusable. Of
    // the numbers here, 0 and 1 count as flags; 2 and -1 give nothing.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt}, {json(true), true},     {json(false), false},   {json("yes"), true},
        {json("TRUE"), true},         {json("1"), true},      {json("no"), false},    {json("0"), false},
        {json("on"), false},          {json(1), true},        {json(0), false},       {json(1.0), true},
        {json(2), std::nullopt},      {json(-1), std::nullopt}, {json::array(), std::nullopt},
        {json::object(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->dump() : "absent");
        EXPECT_EQ(SettingsReaders::flag(c.stored), c.expected);
    }
}

TEST(SettingsReaders, Number) {
    struct Case {
        std::optional<json> stored;
        std::optional<double> expected;
    };
    // The whole text has to be a number: "2.5s" and " 2" are refused, while a leading plus and an
    // exponent are accepted. A boolean is not taken as 1 or 0.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt}, {json(2.5), 2.5},       {json(7), 7.0},          {json("2.5"), 2.5},
        {json("-3"), -3.0},           {json("+4.25"), 4.25},  {json("1e3"), 1000.0},   {json("abc"), std::nullopt},
        {json("2.5s"), std::nullopt}, {json(" 2"), std::nullopt}, {json(""), std::nullopt}, {json(true), std::nullopt},
        {json("inf"), INFINITY},      {json("-inf"), -INFINITY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->dump() : "absent");
        EXPECT_EQ(SettingsReaders::number(c.stored), c.expected);
    }
    // NaN differs from itself, so it cannot be compared in the table and is checked on its own.
    auto nan = SettingsReaders::number(json("nan"));
    ASSERT_TRUE(nan);
    EXPECT_TRUE(std::isnan(*nan));
}

TEST(SettingsReaders, Integer) {
    struct Case {
        std::optional<json> stored;
        std::optional<int64_t> expected;
    };
    // Nothing is rounded or wrapped: 8.0 gives 8 but 8.5 gives nothing. 9223372036854775807 is the
    // largest int64_t, and one more is refused both as text and as an unsigned number.
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt},
        {json(42), 42},
        {json("42"), 42},
        {json("+42"), 42},
        {json("-7"), -7},
        {json(8.0), 8},
        {json(8.5), std::nullopt},
        {json("4.2"), std::nullopt},
        {json("9223372036854775807"), INT64_MAX},
        {json("9223372036854775808"), std::nullopt},
        {json(uint64_t(9223372036854775808ull)), std::nullopt},
        {json(1e19), std::nullopt},
        {json("+-1"), std::nullopt},
        {json("abc"), std::nullopt},
        {json(true), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored->dump() : "absent");
        EXPECT_EQ(SettingsReaders::integer(c.stored), c.expected);
    }
}

TEST(SettingsReaders, Text) {
    EXPECT_EQ(SettingsReaders::text(json("rtmp://x")), "rtmp://x");
    // Numbers become their shortest text, 2.5 and not 2.500000, whereas a boolean is not turned
    // into text.
    EXPECT_EQ(SettingsReaders::text(json(42)), "42");
    EXPECT_EQ(SettingsReaders::text(json(2.5)), "2.5");
    EXPECT_EQ(SettingsReaders::text(json(true)), std::nullopt);
    EXPECT_EQ(SettingsReaders::text(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace velmorant
