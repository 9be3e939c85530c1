/*
 * Checks how a run's arguments are read, from the plain flag lookup up to the typed readers for
 * whole numbers, canvas size, drawer tab and drawer width. The cases go through `args`, which puts
 * the program name in front as in a real command line. Text that does not read gives no value, or
 * the default where a size or width is needed.
 */
#include <gtest/gtest.h>

#include "snapshot/model/SnapshotArgs.h"

namespace velmorant {
namespace {

// The list is taken by value because the insert changes it; it is then moved into the result.
SnapshotArgs args(std::vector<std::string> list) {
    list.insert(list.begin(), "velmorant");
    return SnapshotArgs(std::move(list));
}

TEST(SnapshotArgs, FlagsMatchWholeArgumentsAndValuesFollowTheFirstOccurrence) {
    struct Case {
        std::vector<std::string> list;
        const char* flag;
        bool present;
        std::optional<std::string> value;
    };
    // A value is simply the next argument, even if that is a flag itself: in `--angle --start`,
    // the angle's value is `--start`, and `--start` still counts as present.
    const Case cases[] = {
        {{"--snapshot", "out.png"}, "--snapshot", true, "out.png"},
        {{"--snapshot=out.png"}, "--snapshot", false, std::nullopt},
        {{"--Snapshot", "out.png"}, "--snapshot", false, std::nullopt},
        {{"--snapshots", "out.png"}, "--snapshot", false, std::nullopt},
        {{"--snapshot"}, "--snapshot", true, std::nullopt},  // last: no value
        {{"--drawer", "media", "--drawer", "stream"}, "--drawer", true, "media"},
        {{"--drawer", "media", "--drawer"}, "--drawer", true, "media"},  // later occurrences not looked at
        {{"--angle", "--start"}, "--angle", true, "--start"},
        {{"--angle", "--start"}, "--start", true, std::nullopt},
        {{"--start", "--angle", "2"}, "--start", true, "--angle"},
    };
    for (const Case& c : cases) {
        const SnapshotArgs a = args(c.list);
        EXPECT_EQ(a.has(c.flag), c.present) << c.flag;
        EXPECT_EQ(a.value(c.flag), c.value) << c.flag;
        // The free function has to agree with the member on the same list, program name included.
        EXPECT_EQ(DebugSnapshot::value(c.flag, a.arguments()), c.value) << c.flag;
    }
}

TEST(SnapshotArgs, WholeNumbersReadOnlyDigits) {
    EXPECT_EQ(args({"--angle", "2"}).wholeNumber("--angle"), 2);
    EXPECT_EQ(args({"--angle", "-3"}).wholeNumber("--angle"), -3);
    EXPECT_EQ(args({"--angle", "two"}).wholeNumber("--angle"), std::nullopt);
    // A fraction gives nothing; it is not cut down to 2.
    EXPECT_EQ(args({"--angle", "2.5"}).wholeNumber("--angle"), std::nullopt);
    EXPECT_EQ(args({"--angle"}).wholeNumber("--angle"), std::nullopt);
}

TEST(SnapshotArgs, CanvasSizeFallsBackToTheDefaultForAnythingUnreadable) {
    using Size = SnapshotArgs::CanvasSize;
    struct Case {
        std::vector<std::string> list;
        Size size;
    };
    const Size standard{1320, 900};
    // Pieces between the `x` marks that are no number drop out, and exactly two must remain:
    // `1600xabcx1000` leaves 1600 and 1000, but `10x20x30` leaves three. Each side must be above
    // zero and at most 16384. One bad side rejects the pair, so `16385x900` gives the whole
    // default and does not keep the 900.
    const Case cases[] = {
        {{}, standard},
        {{"--size"}, standard},
        {{"--size", "1600x1000"}, {1600, 1000}},
        {{"--size", "1600X1000"}, standard},
        {{"--size", "1600x"}, standard},
        {{"--size", "0x900"}, standard},
        {{"--size", "-5x900"}, standard},
        {{"--size", "10x20x30"}, standard},
        {{"--size", "1600xabcx1000"}, {1600, 1000}},
        {{"--size", "x640.5xx480"}, {640.5, 480}},
        // Infinite, not a number, or beyond what an image can sensibly hold.
        {{"--size", "inf"}, standard},
        {{"--size", "infx900"}, standard},
        {{"--size", "nanx900"}, standard},
        {{"--size", "1e9x1e9"}, standard},
        {{"--size", "16385x900"}, standard},
        {{"--size", "16384x16384"}, {16384, 16384}},
    };
    // An empty list or a lone flag has no element 1, so the message must check the size before
    // reading it.
    for (const Case& c : cases)
        EXPECT_EQ(args(c.list).canvasSize(), c.size) << (c.list.size() > 1 ? c.list[1] : "(none)");
}

TEST(SnapshotArgs, DrawerTabAndWidth) {
    EXPECT_EQ(args({"--drawer", "media"}).drawerTab(), ShelfTab::media);
    EXPECT_EQ(args({"--drawer", "diagnostics"}).drawerTab(), ShelfTab::diagnostics);
    EXPECT_EQ(args({"--drawer", "Media"}).drawerTab(), std::nullopt);
    EXPECT_EQ(args({"--drawer", "mixer"}).drawerTab(), std::nullopt);
    EXPECT_EQ(args({"--drawer"}).drawerTab(), std::nullopt);

    struct Case {
        const char* value;
        double width;
    };
    // Both ends of the range, 200 and 16384, are accepted. A width outside it becomes the default
    // and is not moved to the nearest end: 199.9 gives 440, not 200.
    const Case cases[] = {{"520", 520}, {"200", 200}, {"150", 440},  {"199.9", 440}, {"nan", 440},
                          {"inf", 440}, {"abc", 440}, {"1e9", 440},  {"16384", 16384}, {"", 440}};
    for (const Case& c : cases) EXPECT_EQ(args({"--drawer-width", c.value}).drawerWidth(), c.width) << c.value;
    EXPECT_EQ(args({}).drawerWidth(), 440);
}

}  // namespace
}  // namespace velmorant
