#include <gtest/gtest.h>

#include <cmath>

#include "base/FileUrl.h"
#include "base/MediaTime.h"
#include "base/Uuid.h"

using namespace velmorant;

TEST(MediaTime, ConvertScaleRoundsHalfAwayFromZero) {
    struct Case { int64_t value; int32_t from, to; int64_t expected; };
    for (auto c : {Case{1, 2, 1, 1}, Case{-1, 2, 1, -1}, Case{3, 4, 2, 2}, Case{-3, 4, 2, -2},
                   Case{1001, 30000, 600, 20}, Case{1, 3, 10, 3}, Case{-5, 10, 1, -1}}) {
        auto t = MediaTime::make(c.value, c.from).convertScale(c.to);
        EXPECT_EQ(t.value, c.expected) << c.value << "/" << c.from << " -> " << c.to;
        EXPECT_EQ(t.timescale, c.to);
    }
    EXPECT_EQ(MediaTime::fromSeconds(0.5, 1).value, 1);
    EXPECT_EQ(MediaTime::fromSeconds(-0.5, 1).value, -1);
    EXPECT_FALSE(MediaTime::fromSeconds(NAN, 600).isValid());
}

TEST(MediaTime, SubtractionAcrossTimescalesIsExact) {
    auto a = MediaTime::make(1501, 30000);
    auto b = MediaTime::make(1, 600);  // 50/30000
    auto d = a - b;
    EXPECT_EQ(d.timescale, 30000);
    EXPECT_EQ(d.value, 1451);
    EXPECT_EQ(MediaTime::make(1, 3) + MediaTime::make(1, 6), MediaTime::make(1, 2));
    EXPECT_LT(MediaTime::make(1, 3), MediaTime::make(34, 100));
    EXPECT_TRUE((MediaTime::infinity() - MediaTime::infinity()).isIndefinite());
    EXPECT_FALSE((MediaTime::invalid() + MediaTime::zero()).isValid());
    EXPECT_TRUE(std::isnan((MediaTime::indefiniteTime()).seconds()));
}

TEST(Uuid, WritesUpperCaseVersion4AndParsesEitherCase) {
    auto u = Uuid::random();
    auto text = u.toString();
    ASSERT_EQ(text.size(), 36u);
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    for (char c : text) EXPECT_FALSE(c >= 'a' && c <= 'z');
    std::string lower = text;
    for (auto& c : lower) c = char(std::tolower(c));
    EXPECT_EQ(Uuid::parse(lower), u);
    EXPECT_EQ(Uuid::parse(text), u);
    for (auto bad : {"", "not-a-uuid", "12345678-1234-1234-1234-1234567890ag", "123456781234-1234-1234-1234567890abc"})
        EXPECT_FALSE(Uuid::parse(bad).has_value()) << bad;
    EXPECT_NE(Uuid::random(), Uuid::random());
}

TEST(FileUrl, EscapesAndRestoresPaths) {
    std::filesystem::path p = "/Volumes/Rec Drive/Session 2025-03-01 18.30.05/segment_000001.mov";
    auto url = FileUrl::fromPath(p);
    EXPECT_EQ(url, "file:///Volumes/Rec%20Drive/Session%202025-03-01%2018.30.05/segment_000001.mov");
    EXPECT_EQ(FileUrl::toPath(url), p);
    EXPECT_EQ(FileUrl::toPath("file:///a%c3%a9b"), std::filesystem::path("/a\xc3\xa9" "b"));
    for (auto bad : {"http://x/y", "file://", "/plain/path", "file:///bad%zz", "file:///trunc%4", "file:///nul%00"})
        EXPECT_FALSE(FileUrl::toPath(bad).has_value()) << bad;
    // A raw NUL as well: "/media/x" is all the system would see of this path.
    EXPECT_FALSE(FileUrl::toPath(std::string_view("file:///media/x\0/../../etc/passwd", 33)).has_value());
}
