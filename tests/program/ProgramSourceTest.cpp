/*
 * Pins the JSON form of transition styles and program sources in both directions, along with their
 * equality, hashing and log words. Decoding failures are checked by the kind of
 * ProgramDecodingError, so a change of kind breaks these tests even when an error is still thrown.
 * Encoded text is decoded again to show that the two directions agree.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "program/ProgramDecodingError.h"
#include "program/ProgramSource.h"
#include "program/TransitionStyle.h"

using namespace velmorant;
using nlohmann::json;

namespace {
// Returns the kind of the error that decoding throws. If decoding succeeds, the test is marked
// failed and dataCorrupted is returned, which no caller here expects. Exceptions of another type
// are not caught and fail the test by themselves.
ProgramDecodingError::Kind decodeFailure(const json& j) {
    try {
        transitionStyleFromJson(j);
    } catch (const ProgramDecodingError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "decoded " << j.dump();
    return ProgramDecodingError::Kind::dataCorrupted;
}
}  // namespace

TEST(TransitionStyle, DecodesEachCase) {
    struct Case { const char* text; TransitionStyle expected; };
    // Unknown members beside the case are ignored, and the contents of cut's object are not read,
    // so even a text for seconds passes. A negative duration is kept as it is, not clamped.
    for (auto c : {Case{R"({"cut":{}})", TransitionStyle::cut()},
                   Case{R"({"fade":{"seconds":0.5}})", TransitionStyle::fade(0.5)},
                   Case{R"({"dissolve":{"seconds":2}})", TransitionStyle::dissolve(2)},
                   Case{R"({"cut":{},"note":1})", TransitionStyle::cut()},
                   Case{R"({"cut":{"seconds":"x"}})", TransitionStyle::cut()},
                   Case{R"({"fade":{"seconds":-1.5,"extra":true}})", TransitionStyle::fade(-1.5)}}) {
        EXPECT_EQ(transitionStyleFromJson(json::parse(c.text)), c.expected) << c.text;
    }
}

TEST(TransitionStyle, RejectsMalformedObjects) {
    // What counts is the number of recognised cases: none in the first two texts, two in the last.
    for (const char* text : {R"({})", R"({"wipe":{}})", R"({"cut":{},"fade":{"seconds":1}})"}) {
        try {
            transitionStyleFromJson(json::parse(text));
            ADD_FAILURE() << text;
        } catch (const ProgramDecodingError& e) {
            EXPECT_STREQ(e.what(), "Invalid number of keys found, expected one.") << text;
            EXPECT_EQ(e.kind(), ProgramDecodingError::Kind::typeMismatch);
        }
    }
    using Kind = ProgramDecodingError::Kind;
    // A missing seconds is told apart from one of the wrong type. The value of cut must still be
    // an object, although its contents do not matter.
    EXPECT_EQ(decodeFailure(json::parse(R"({"fade":{}})")), Kind::keyNotFound);
    EXPECT_EQ(decodeFailure(json::parse(R"({"cut":null})")), Kind::typeMismatch);
    EXPECT_EQ(decodeFailure(json::parse(R"({"dissolve":{"seconds":"1"}})")), Kind::typeMismatch);
    EXPECT_EQ(decodeFailure(json::parse(R"({"fade":1})")), Kind::typeMismatch);
    EXPECT_EQ(decodeFailure(json::parse(R"("cut")")), Kind::typeMismatch);
}

TEST(TransitionStyle, EncodesOneMemberNamedAfterTheCase) {
    // nlohmann prints the double 1.0 as "1.0", so a whole number of seconds has to be stored as an
    // integer to give "1".
    EXPECT_EQ(toJson(TransitionStyle::dissolve(1)).dump(), R"({"dissolve":{"seconds":1}})");
    EXPECT_EQ(toJson(TransitionStyle::fade(0.5)).dump(), R"({"fade":{"seconds":0.5}})");
    EXPECT_EQ(toJson(TransitionStyle::cut()).dump(), R"({"cut":{}})");
    for (auto s : {TransitionStyle::cut(), TransitionStyle::fade(0.25), TransitionStyle::dissolve(3),
                   TransitionStyle::fade(-0.0)})
        EXPECT_EQ(transitionStyleFromJson(json::parse(toJson(s).dump())), s);
    // Through nlohmann's own conversions, as settings store it.
    json j = TransitionStyle::fade(2);
    EXPECT_EQ(j.get<TransitionStyle>(), TransitionStyle::fade(2));
}

TEST(TransitionStyle, EqualityAndHashing) {
    std::hash<TransitionStyle> hash;
    EXPECT_NE(TransitionStyle::fade(1), TransitionStyle::dissolve(1));
    EXPECT_NE(TransitionStyle::fade(1), TransitionStyle::fade(2));
    // The two zeros compare equal but differ in their bits. The hash must not see that difference,
    // or a set could hold both.
    EXPECT_EQ(TransitionStyle::fade(0), TransitionStyle::fade(-0.0));
    EXPECT_EQ(hash(TransitionStyle::fade(0)), hash(TransitionStyle::fade(-0.0)));
    // The seconds of a cut carry no meaning: a stray 5 changes neither equality nor hash.
    EXPECT_EQ(TransitionStyle::cut(), (TransitionStyle{TransitionStyle::Kind::cut, 5}));
    EXPECT_EQ(hash(TransitionStyle::cut()), hash(TransitionStyle{TransitionStyle::Kind::cut, 5}));
    // Four styles go in and fade(1) comes twice, so three remain.
    std::unordered_set<TransitionStyle> set{TransitionStyle::cut(), TransitionStyle::fade(1),
                                            TransitionStyle::dissolve(1), TransitionStyle::fade(1)};
    EXPECT_EQ(set.size(), 3u);
    EXPECT_EQ(TransitionStyle::cut().logWord(), "Cut");
    EXPECT_EQ(TransitionStyle::fade(1).logWord(), "Fade");
    EXPECT_EQ(TransitionStyle::dissolve(1).logWord(), "Cross dissolve");
}

TEST(ProgramSource, RawTextsAndLogWords) {
    struct Case { ProgramSource source; const char* raw; const char* word; };
    for (auto c : {Case{ProgramSource::editedDelay, "editedDelay", "DELAY"}, Case{ProgramSource::live, "live", "LIVE"},
                   Case{ProgramSource::replay, "replay", "REPLAY"}, Case{ProgramSource::media, "media", "MEDIA"}}) {
        EXPECT_EQ(toJson(c.source), json(c.raw));
        EXPECT_EQ(programSourceFromJson(json(c.raw)), c.source);
        EXPECT_EQ(logWord(c.source), c.word);
    }
    EXPECT_EQ(allProgramSources.front(), ProgramSource::editedDelay);
    EXPECT_EQ(allProgramSources.back(), ProgramSource::media);
}

TEST(ProgramSource, UnknownTextIsCorruptData) {
    // Matching is exact: "Media" differs from the stored "media" by one capital, and "LIVE" is the
    // log word, not the raw text.
    for (const char* text : {"Media", "LIVE", "", "delay"}) {
        try {
            programSourceFromJson(json(text));
            ADD_FAILURE() << text;
        } catch (const ProgramDecodingError& e) {
            EXPECT_EQ(e.kind(), ProgramDecodingError::Kind::dataCorrupted) << text;
        }
    }
    // A number instead of a text also surfaces as ProgramDecodingError, so callers need to catch
    // only one type.
    EXPECT_THROW(programSourceFromJson(json(3)), ProgramDecodingError);
}
