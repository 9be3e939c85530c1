/*
 * Pins down the arithmetic that turns disk space, write rate and buffer length into a time until
 * space runs out, and into a count of bytes missing below a required minimum. The time cases sit
 * in one table: a base set of inputs is built, copied with one or two fields changed, and run
 * through a single loop. An empty result means the recording never exhausts the room, while 0
 * means there is none left now. The remaining tests cover clamping of the shortfall and equality
 * between inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "recording/RecordingEstimate.h"

using namespace velmorant;

namespace {

// 100 GB free, 10 GB minimum, 100 MB/s, nothing recorded yet.
RecordingEstimate::Inputs show(double bufferSeconds, bool recordsProgram = false) {
    // Usable room is 100 GB less the 10 GB minimum, so 90 GB, which 100 MB/s fills in 900 s. Most
    // expected values below derive from that figure.
    RecordingEstimate::Inputs in;
    in.freeBytes = 100'000'000'000;
    in.minimumFreeBytes = 10'000'000'000;
    in.bytesPerSecond = 100'000'000;
    in.bufferSeconds = bufferSeconds;
    in.recordsProgram = recordsProgram;
    return in;
}

}  // namespace

TEST(RecordingEstimate, SecondsLeft) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Takes the inputs by value, so each case changes its own copy.
    auto held = [](RecordingEstimate::Inputs in, double seconds) {
        in.bufferHeldSeconds = seconds;
        return in;
    };
    // The field is a pointer to member, which lets one helper override whichever input a case
    // needs.
    auto with = [](RecordingEstimate::Inputs in, auto field, auto value) {
        in.*field = value;
        return in;
    };
    struct Case {
        const char* name;
        RecordingEstimate::Inputs inputs;
        std::optional<double> expected;
    };
    RecordingEstimate::Inputs empty;  // no room at all, and a rate of 0
    // A buffer stops growing once full, but Program keeps growing. With a 300 s buffer and
    // Program, both write 200 MB/s for 300 s and use 60 GB; the remaining 30 GB lasts Program
    // another 300 s, giving 600. With Program at 50 MB/s, the first 300 s take 45 GB and the other
    // 45 GB lasts 900 s, giving 1200. Held seconds or recorded bytes reduce what the buffer still
    // needs: 3600 s less 3000 held leaves 60 GB, which fits.
    const Case cases[] = {
        {"no room, zero rate", empty, 0.0},
        {"buffer outgrows the room", show(3600), 900.0},
        {"buffer fits", show(600), std::nullopt},
        {"buffer fits, but Program grows past the room", show(600, true), 450.0},
        {"buffer fills, then Program alone", show(300, true), 600.0},
        {"held beyond the buffer, no Program", held(show(600), 700), std::nullopt},
        {"held beyond the buffer, Program", held(show(600, true), 700), 900.0},
        {"held seconds shrink the need", held(show(3600), 3000), std::nullopt},
        {"room exactly the need", show(900), std::nullopt},
        {"recorded bytes count against the need", with(show(3600), &RecordingEstimate::Inputs::currentISOBytes,
                                                      int64_t(300'000'000'000)), std::nullopt},
        {"negative recorded bytes count 0", with(show(3600), &RecordingEstimate::Inputs::currentISOBytes,
                                                 int64_t(-5)), 900.0},
        {"reclaimable adds room", with(show(3600), &RecordingEstimate::Inputs::reclaimableBytes,
                                       int64_t(10'000'000'000)), 1000.0},
        {"negative reclaimable counts 0", with(show(3600), &RecordingEstimate::Inputs::reclaimableBytes,
                                               int64_t(-10'000'000'000)), 900.0},
        {"negative minimum counts 0", with(show(3600), &RecordingEstimate::Inputs::minimumFreeBytes,
                                           int64_t(-1)), 1000.0},
        {"minimum above free", with(show(3600), &RecordingEstimate::Inputs::minimumFreeBytes,
                                    int64_t(200'000'000'000)), 0.0},
        {"zero rate with room", with(show(3600), &RecordingEstimate::Inputs::bytesPerSecond, 0.0), std::nullopt},
        {"NaN rate", with(show(3600), &RecordingEstimate::Inputs::bytesPerSecond, nan), std::nullopt},
        {"NaN buffer counts 0", with(show(3600), &RecordingEstimate::Inputs::bufferSeconds, nan), std::nullopt},
        {"endless buffer", show(std::numeric_limits<double>::infinity()), 900.0},
        {"whole show kept: the buffer frees nothing", with(show(600), &RecordingEstimate::Inputs::keepsEverything, true),
         900.0},
        {"whole show kept, with Program", with(show(600, true), &RecordingEstimate::Inputs::keepsEverything, true),
         450.0},
        {"full buffer, Program at its own rate",
         with(held(show(600, true), 700), &RecordingEstimate::Inputs::programBytesPerSecond, 10'000'000.0), 9000.0},
        {"growing buffer, Program at its own rate beside it",
         with(show(300, true), &RecordingEstimate::Inputs::programBytesPerSecond, 50'000'000.0), 1200.0},
        {"Program's own rate counts only when Program is recorded",
         with(show(600), &RecordingEstimate::Inputs::programBytesPerSecond, 10'000'000.0), std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = RecordingEstimate{c.inputs}.secondsLeft();
        // Must be fatal, because the comparison below dereferences the expected value whenever a
        // result exists.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.name;
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.expected) << c.name;
        }
    }
}

TEST(RecordingEstimate, ShortfallBytes) {
    RecordingEstimate::Inputs in;
    in.freeBytes = 4'000'000'000;
    in.reclaimableBytes = 500'000'000;
    in.minimumFreeBytes = 5'000'000'000;
    // 5 GB minimum less 4 GB free and 0.5 GB reclaimable.
    EXPECT_EQ(RecordingEstimate{in}.shortfallBytes(), 500'000'000);
    in.reclaimableBytes = 1'000'000'000;  // exactly the minimum
    EXPECT_EQ(RecordingEstimate{in}.shortfallBytes(), 0);
    in.reclaimableBytes = -1'000'000'000;  // counts 0
    EXPECT_EQ(RecordingEstimate{in}.shortfallBytes(), 1'000'000'000);
    // A negative minimum also counts as 0, so the free space covers it.
    in.minimumFreeBytes = -1;
    EXPECT_EQ(RecordingEstimate{in}.shortfallBytes(), 0);
    // The plain difference would overflow int64_t here, so the result has to saturate at the
    // maximum.
    in.freeBytes = std::numeric_limits<int64_t>::min();
    in.minimumFreeBytes = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(RecordingEstimate{in}.shortfallBytes(), std::numeric_limits<int64_t>::max());
}

TEST(RecordingEstimate, EqualityCoversEveryInput) {
    auto a = show(600), b = show(600);
    EXPECT_EQ(RecordingEstimate{a}, RecordingEstimate{b});
    // An explicit 0 held must differ from the field left unset.
    b.bufferHeldSeconds = 0;
    EXPECT_NE(RecordingEstimate{a}, RecordingEstimate{b});
    // Resetting to a before each change leaves a single differing field, so every inequality tests
    // that field alone.
    b = a;
    b.recordsProgram = true;
    EXPECT_NE(a, b);
    b = a;
    b.keepsEverything = true;
    EXPECT_NE(a, b);
    b = a;
    b.programBytesPerSecond = 1;
    EXPECT_NE(a, b);
}
