/*
 * Checks the small value types the delay reports and stores: its state, the safety level, the
 * emergency fallback and the status record. The tests build values through the factory functions,
 * turn them into words or JSON and back, and compare the results, so the exact strings and the
 * equality rules are both pinned. Nothing is shared between tests and no engine runs here.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "base/Json.h"
#include "delay/EmergencyFallback.h"
#include "delay/ProgramDelayStatus.h"

using namespace velmorant;
using nlohmann::json;

TEST(ProgramDelayState, EqualityComparesTheHoldReason) {
    EXPECT_NE(ProgramDelayState::hold(HoldReason::safety), ProgramDelayState::hold(HoldReason::emergency));
    EXPECT_EQ(ProgramDelayState::hold(HoldReason::safety), ProgramDelayState::hold(HoldReason::safety));
    // Neither off nor on air may equal a hold, whichever reason the hold carries, so the kind of
    // state has to take part in the comparison and not just the reason.
    for (auto reason : {HoldReason::operatorPause, HoldReason::safety, HoldReason::emergency,
                        HoldReason::waitingForFrames, HoldReason::mediaOnProgram}) {
        EXPECT_NE(ProgramDelayState::off(), ProgramDelayState::hold(reason));
        EXPECT_NE(ProgramDelayState::onAir(), ProgramDelayState::hold(reason));
    }
    EXPECT_EQ(ProgramDelayState(), ProgramDelayState::off());
    EXPECT_EQ(ProgramDelayState::onAir().holdReason(), std::nullopt);

    // Three inserts, two of them equal. A size of 2 needs equal states to hash alike, or the
    // second safety hold would be kept as a separate entry.
    std::unordered_set<ProgramDelayState> states{ProgramDelayState::hold(HoldReason::safety),
                                                 ProgramDelayState::hold(HoldReason::emergency),
                                                 ProgramDelayState::hold(HoldReason::safety)};
    EXPECT_EQ(states.size(), 2u);
}

TEST(ProgramDelayState, DisplayWordsAndRawValues) {
    struct Case { ProgramDelayState state; const char* word; };
    const Case cases[] = {
        {ProgramDelayState::off(), "OFF"},
        {ProgramDelayState::onAir(), "ON AIR"},
        {ProgramDelayState::hold(HoldReason::operatorPause), "HOLD"},
        {ProgramDelayState::hold(HoldReason::safety), "SAFETY DELAY LOW"},
        {ProgramDelayState::hold(HoldReason::emergency), "EMERGENCY CUT"},
        {ProgramDelayState::hold(HoldReason::waitingForFrames), "WAITING"},
        {ProgramDelayState::hold(HoldReason::mediaOnProgram), "WAITING FOR MEDIA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.state.displayWord(), c.word);
        // Off and on air carry no reason, so those two rows stop at the display word. For the five
        // holds the same word must also serve as the text and JSON form of the reason.
        if (auto reason = c.state.holdReason()) {
            EXPECT_EQ(holdReasonFromString(c.word), reason);
            EXPECT_EQ(toJson(*reason), json(c.word));
            EXPECT_EQ(holdReasonFromJson(json(c.word)), *reason);
        }
    }
    // Matching is case-sensitive: "WAITING FOR MEDIA" is accepted above, this spelling is not.
    EXPECT_EQ(holdReasonFromString("Waiting for media"), std::nullopt);
    // "OFF" is a display word of the state but names no hold reason, so it must not parse as one.
    EXPECT_EQ(holdReasonFromString("OFF"), std::nullopt);
    EXPECT_THROW(holdReasonFromJson(json("hold")), JsonDecodeError);
    // A value that is not a string has to fail with the same exception type as an unknown word.
    EXPECT_THROW(holdReasonFromJson(json(1)), JsonDecodeError);

    // The off level is written as an em dash. The plain hyphen tried below is refused.
    EXPECT_EQ(safetyLevelFromString("\u2014"), SafetyLevel::off);
    EXPECT_EQ(safetyLevelFromString("DO NOT GO LIVE"), SafetyLevel::critical);
    EXPECT_EQ(safetyLevelFromString("SAFE"), SafetyLevel::safe);
    EXPECT_EQ(safetyLevelFromString("Warning"), std::nullopt);
    EXPECT_EQ(safetyLevelFromString("-"), std::nullopt);
    EXPECT_EQ(toString(SafetyLevel::warning), "WARNING");
}

TEST(EmergencyFallback, OneKeyJsonRoundTripsAndNamesItself) {
    auto asset = Uuid::random();
    // Goes through dumped text and a fresh parse, so the written form itself is tested and not
    // merely the json object in memory.
    for (auto fallback : {EmergencyFallback::freezeLastFrame(), EmergencyFallback::black(), EmergencyFallback::media(asset)})
        EXPECT_EQ(emergencyFallbackFromJson(json::parse(toJson(fallback).dump())), fallback) << fallback.id();

    // Stored ids may arrive in lower case. The id of the decoded fallback is built from the parsed
    // Uuid, so it comes out in the case toString uses.
    std::string lowerCase = asset.toString();
    for (auto& ch : lowerCase) ch = char(std::tolower(ch));
    auto media = emergencyFallbackFromJson(json{{"media", {{"assetID", lowerCase}}}});
    EXPECT_EQ(media, EmergencyFallback::media(asset));
    EXPECT_EQ(media.id(), "media-" + asset.toString());
    EXPECT_EQ(toJson(EmergencyFallback::black()).dump(), R"({"black":{}})");
    EXPECT_EQ(EmergencyFallback().id(), "freeze");
    EXPECT_EQ(EmergencyFallback::black().id(), "black");
    EXPECT_NE(EmergencyFallback::media(asset), EmergencyFallback::media(Uuid::random()));
    // A media fallback with a default Uuid is still a media fallback: the kind is compared as well
    // as the asset.
    EXPECT_NE(EmergencyFallback::media(Uuid()), EmergencyFallback::black());
}

TEST(EmergencyFallback, ObjectsThatDoNotNameExactlyOneCaseFail) {
    // Keys that name no case are not counted.
    for (auto text : {R"({})", R"({"black": {}, "freezeLastFrame": {}})", R"({"blackout": {}})",
                      R"({"Black": {}})"}) {
        // Uses try and catch because the message is checked too. Zero known keys and two known
        // keys must give the same text, and a text that decodes without throwing is reported as a
        // failure.
        try {
            emergencyFallbackFromJson(json::parse(text));
            ADD_FAILURE() << text << " decoded";
        } catch (const JsonDecodeError& e) {
            EXPECT_STREQ(e.what(), "Invalid number of keys found, expected one.") << text;
        }
    }
    EXPECT_EQ(emergencyFallbackFromJson(json::parse(R"({"black": {}, "note": 1})")), EmergencyFallback::black());
    // Here the failure is the shape and not the number of keys: a bare string, a payload that is
    // no object, a missing assetID and an assetID that is no Uuid.
    for (auto text : {R"("black")", R"({"black": true})", R"({"media": {}})", R"({"media": {"assetID": "x"}})"})
        EXPECT_THROW(emergencyFallbackFromJson(json::parse(text)), JsonDecodeError) << text;
}

TEST(ProgramDelayStatus, StartsOffAtRealTimeAndComparesEveryField) {
    ProgramDelayStatus status;
    EXPECT_EQ(status.state, ProgramDelayState::off());
    EXPECT_EQ(status.programFrame, std::nullopt);
    EXPECT_EQ(status.liveFrame, std::nullopt);
    EXPECT_EQ(status.safety, SafetyLevel::off);
    EXPECT_EQ(status.playRate, 1.0);
    EXPECT_EQ(status.delayFrames, 0);
    EXPECT_EQ(status.editCount, 0);
    EXPECT_FALSE(status.canUndo || status.canRedo || status.awaitingGo || status.readyForGo);

    // Each copy starts from the default and differs in one field, so an inequality can come from
    // that field alone.
    auto changed = status;
    changed.state = ProgramDelayState::hold(HoldReason::safety);
    EXPECT_NE(changed, status);
    changed = status;
    changed.decodeMilliseconds = 0.5;
    EXPECT_NE(changed, status);
    changed = status;
    changed.programFrame = 0;  // present-but-zero differs from absent
    EXPECT_NE(changed, status);

    EXPECT_EQ(ProgramDelayEvent::skippedExpired(12).frames, 12);
    // The frame count belongs to the event's identity, so two skips of different length are
    // different events.
    EXPECT_NE(ProgramDelayEvent::skippedExpired(12), ProgramDelayEvent::skippedExpired(13));
}
