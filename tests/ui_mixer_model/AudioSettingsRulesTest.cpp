// The audio settings' arithmetic and words as tables: the band slider's drag and steps, what
// each control stores for the value it was moved to, and the texts the pages show.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/CommaDecimalLocale.h"
#include "ui/mixer/model/AudioSettingsRules.h"

using namespace velmorant;

namespace {

// NaN compares unequal to everything, itself included, so the rows below use it as input and
// expect an ordinary number or an empty optional back.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
// A span of 24 dB with 0 in the middle, so 0 dB sits at position 0.5 and a quarter of the travel
// is 6 dB.
const VerticalSliderRules::Range bands{-12, 12};

// A drag is counted from the position held at the press, and a negative dy (upwards) raises the
// value. With a travel of 170, dy = -42.5 moves the position from 0.5 to 0.75, which is 6 dB. Half
// the travel reaches 12, and anything beyond that stays at the end. A dy of NaN gives the lower
// end, so no NaN gets into a stored band.
TEST(VerticalSliderRulesTest, DragsCoverTheRangeOverTheTravelAndStopAtItsEnds) {
    const double travel = VerticalSliderRules::travel(180);
    // The travel is the height less 10 points: 180 - 10 = 170. The test stops here if that fails,
    // because the drag distances in the table are fractions of it.
    ASSERT_EQ(travel, 170);
    const double start = VerticalSliderRules::position(0, bands);
    struct Case {
        double dy;
        double expected;
    } cases[] = {{-travel / 4, 6},  {-travel / 2, 12}, {-travel, 12}, {travel / 2, -12},
                 {travel * 3, -12}, {0, 0},            {nan, -12}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(VerticalSliderRules::dragged(start, c.dy, travel, bands), c.expected) << "dy " << c.dy;
}

// Heights whose remainder after the 10 points is below 1, negative ones included, give a travel of
// 1. The drag divides by the travel, so a zero there would make the position meaningless.
TEST(VerticalSliderRulesTest, TravelIsAtLeastOnePoint) {
    for (const double height : {10.9, 5.0, 0.0, -3.0}) EXPECT_EQ(VerticalSliderRules::travel(height), 1) << height;
    EXPECT_EQ(VerticalSliderRules::travel(11), 1);
    // 12 - 10 = 2 is past the minimum, while 11 - 10 = 1 just meets it.
    EXPECT_EQ(VerticalSliderRules::travel(12), 2);
    // One point of travel still spans the range.
    EXPECT_EQ(VerticalSliderRules::dragged(0.5, -0.25, 1, bands), 6);
}

// Steps are clamped like drags: from 11.5 upwards the result is 12, not beyond, and at 12 it stays
// there.
TEST(VerticalSliderRulesTest, StepsAndTexts) {
    EXPECT_EQ(VerticalSliderRules::increment(11.5, bands), 12);
    EXPECT_EQ(VerticalSliderRules::increment(12, bands), 12);
    EXPECT_EQ(VerticalSliderRules::decrement(-11.5, bands), -12);
    // The thumb's top edge is measured downwards, so the highest value is at 0 and the lowest at
    // 170, which leaves the thumb's 10 points inside the height of 180.
    EXPECT_EQ(VerticalSliderRules::thumbTop(12, 180, bands), 0);
    EXPECT_EQ(VerticalSliderRules::thumbTop(-12, 180, bands), 170);
    EXPECT_EQ(VerticalSliderRules::help("1k Hz", 3), "1k Hz: +3 dB");
    EXPECT_EQ(VerticalSliderRules::valueText(-1.5), "\u22121.5 dB");
}

TEST(AudioSettingsRoundingTest, EachControlStoresItsRounding) {
    struct Case {
        const char* what;
        // The function under test, held as a pointer so that one loop can run the rows of five
        // different controls.
        double (*round)(double);
        double in;
        double stored;
    } cases[] = {
        {"trim", AudioSettingsRounding::trim, 7.3, 7.5},
        {"trim", AudioSettingsRounding::trim, 7.25, 7.5},  // halves away from zero
        {"trim", AudioSettingsRounding::trim, 0, 0},
        {"trim", AudioSettingsRounding::trim, 24, 24},
        {"trim", AudioSettingsRounding::trim, 30, 24},
        {"balance", AudioSettingsRounding::balance, 0.03, 0},
        {"balance", AudioSettingsRounding::balance, -0.039, 0},
        {"balance", AudioSettingsRounding::balance, 0.04, 0.04},
        {"balance", AudioSettingsRounding::balance, -0.256, -0.26},
        {"balance", AudioSettingsRounding::balance, 0.255, 0.26},
        {"band", AudioSettingsRounding::eqBand, 4.3, 4.5},
        {"band", AudioSettingsRounding::eqBand, -4.25, -4.5},
        {"ratio", AudioSettingsRounding::ratio, 1.2, 1},
        {"ratio", AudioSettingsRounding::ratio, 1.3, 1.5},
        {"ratio", AudioSettingsRounding::ratio, 1.25, 1.5},
        {"threshold", AudioSettingsRounding::threshold, -20.4, -20},
        {"threshold", AudioSettingsRounding::threshold, -79.6, -80},
        {"threshold", AudioSettingsRounding::threshold, -20.5, -21},
    };
    // The name and the input go into the failure message, since several rows share a function.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(c.round(c.in), c.stored) << c.what << " " << c.in;
}

// Finite values are rounded and held within 0 to 1000: 12.5 gives 13, -20 gives 0 and 1500 gives
// 1000. Infinity is not treated as a very large delay and clamped; like NaN it yields no value.
TEST(AudioSettingsRoundingTest, DelayIsWholeMillisecondsWithinASecondAndRefusesNonNumbers) {
    struct Case {
        double in;
        // Empty means there is nothing to store, which must stay distinct from a stored delay of
        // 0.
        std::optional<double> stored;
    } cases[] = {{1500, 1000}, {-20, 0}, {12.6, 13}, {12.5, 13}, {0, 0}, {nan, std::nullopt},
                 {inf, std::nullopt}, {-inf, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(AudioSettingsRounding::delay(c.in), c.stored) << c.in;
}

// A ratio that shows as 1:1 counts as off, so 1.001 reads like 1, and NaN falls into the same
// case. The ratio drops a zero decimal ("4:1" but "2.5:1"), while the reduction keeps one decimal
// even at zero ("0.0").
TEST(AudioSettingsTextsTest, CompressorTexts) {
    struct Case {
        double ratio;
        const char* text;
        // The text for a gain reduction of 0, which depends on whether the ratio counts as off.
        const char* line;
    } cases[] = {{1, "1:1 (off)", "Off"},
                 {1.001, "1:1 (off)", "Off"},
                 {1.5, "1.5:1", "Turning it down by 0.0 dB now"},
                 {4, "4:1", "Turning it down by 0.0 dB now"},
                 {20, "20:1", "Turning it down by 0.0 dB now"},
                 {2.5, "2.5:1", "Turning it down by 0.0 dB now"},
                 {nan, "1:1 (off)", "Off"}};
    for (const auto& c : cases) {
        EXPECT_EQ(AudioSettingsTexts::ratioText(c.ratio), c.text) << c.ratio;
        EXPECT_EQ(AudioSettingsTexts::gainReductionText(c.ratio, 0), c.line) << c.ratio;
    }
    // 3.26 is rounded to one decimal, not cut: 3.3.
    EXPECT_EQ(AudioSettingsTexts::gainReductionText(4, 3.26), "Turning it down by 3.3 dB now");
    {
        // Number formatting that follows the C locale would write "2,5:1" here, so these checks
        // hold the texts to a decimal point. They run only when reason() is empty; otherwise the
        // test passes without them.
        test::CommaDecimalLocale comma;
        if (comma.reason().empty()) {
            EXPECT_EQ(AudioSettingsTexts::ratioText(2.5), "2.5:1") << "under a comma-decimal locale";
            EXPECT_EQ(AudioSettingsTexts::gainReductionText(4, 3.26), "Turning it down by 3.3 dB now")
                << "under a comma-decimal locale";
        }
    }
}

// The index is the band's place from the lowest frequency up, and each label stands for about
// twice the frequency before it. A reordered table would put a stored gain under the wrong name.
TEST(AudioSettingsTextsTest, BandsAndTheirTexts) {
    const char* labels[] = {"31", "63", "125", "250", "500", "1k", "2k", "4k", "8k", "16k"};
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(AudioSettingsTexts::bandLabel(i), labels[i]);
        // The label is made a std::string first because two C strings cannot be joined with +.
        EXPECT_EQ(AudioSettingsTexts::bandName(i), std::string(labels[i]) + " Hz");
    }
    // A gain carries a plus sign, a cut the minus sign U+2212, and zero no sign at all.
    EXPECT_EQ(AudioSettingsTexts::bandText(4.5), "+4.5");
    EXPECT_EQ(AudioSettingsTexts::bandText(-12), "\u221212");
    EXPECT_EQ(AudioSettingsTexts::bandText(0), "0");
}

// Without a name the title falls back to "Input". The note is empty when the first flag is true;
// when it is false the second flag picks between the two sentences.
TEST(AudioSettingsTextsTest, SheetTitleNoteAndPages) {
    EXPECT_EQ(AudioSettingsTexts::title(std::string("Cam 2")), "Audio Settings — Cam 2");
    EXPECT_EQ(AudioSettingsTexts::title(std::nullopt), "Audio Settings — Input");
    EXPECT_EQ(AudioSettingsTexts::mixNote(true, true), std::nullopt);
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with these words. The arrow needs a note to be present.
    EXPECT_EQ(AudioSettingsTexts::mixNote(false, true)->rfind("This recording runs straight from input 1", 0), 0u);
    EXPECT_EQ(AudioSettingsTexts::mixNote(false, false)->rfind("With one input", 0), 0u);

    // Each title must survive the way to a page and back, so the two conversions cannot drift
    // apart. The assertion comes before the dereference, which needs a value.
    for (const char* title : {"General", "EQ", "Compressor", "Noise Gate"}) {
        const auto page = audioInputSettingsPageFromString(title);
        ASSERT_TRUE(page) << title;
        EXPECT_EQ(toString(*page), title);
    }
    // Matching is exact: another case, a trailing space, part of a title or an empty text names no
    // page.
    for (const char* other : {"eq", "Eq", "", "Gate", "General "})
        EXPECT_EQ(audioInputSettingsPageFromString(other), std::nullopt) << other;
}

// The result is a set with the one bus flipped: removed if it was there, added if not. No bus is
// kept back, so the last one can go too.
TEST(AudioSettingsTextsTest, BusToggleAnyCombinationIncludingNone) {
    using Set = std::set<AudioBus>;
    EXPECT_EQ(toggledBus({AudioBus::master, AudioBus::a}, AudioBus::a), Set{AudioBus::master});
    EXPECT_EQ(toggledBus({}, AudioBus::b), Set{AudioBus::b});
    Set buses{AudioBus::master, AudioBus::a, AudioBus::b};
    // Starting from all three buses, one toggle each leaves nothing. A bus listed twice in
    // allAudioBuses would be put back and fail the check.
    for (const AudioBus bus : allAudioBuses) buses = toggledBus(buses, bus);
    EXPECT_TRUE(buses.empty());
    EXPECT_EQ(AudioSettingsTexts::busAccessibilityLabel("Cam", AudioBus::a), "Cam on Bus A");
}

}  // namespace
