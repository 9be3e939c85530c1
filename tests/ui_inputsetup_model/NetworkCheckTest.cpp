// What a finished YouTube link check of the network stream row leads to, for each failure class.
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "LinkCheckFailures.h"
#include "ui/inputsetup/model/NetworkCheck.h"
#include "youtube/YouTubeResolveError.h"

namespace velmorant {
namespace {

using Kind = NetworkCheck::Kind;
using E = YouTubeResolveError;

// Feeds the result of a finished link check, as an exception pointer, to NetworkCheck::outcome and
// compares the kind, tool flag, message and whether the link is still applied. A null pointer
// stands for success. Failures that may pass, such as a network error, keep the link, while a
// private or members-only video rejects it.
TEST(NetworkCheck, EachFailureClassSaysWhatItIsAndWhetherTheLinkIsUsedAnyway) {
    const std::string retry = "Velmorant Vazaro couldn't check this link now. It tries again when recording starts.";
    struct Case {
        const char* what;
        std::exception_ptr error;
        Kind kind;
        bool needsTool, applies;
        std::string message;
    };
    // A video that is not live gets its own kind rather than failed, and is not applied by itself.
    // A missing tool is the one row that sets needsTool, and its link is still applied. Most
    // failure messages come from errorDescription, so rewording an error there does not break
    // these rows.
    const Case cases[] = {
        {"live", nullptr, Kind::live, false, true, ""},
        {"not live", failure(E::notLive()), Kind::video, false, false,
         "This is a YouTube video, not a live stream. It can play here (downloaded once, then on a loop), or join as its "
         "own input so a live stream can stay here."},
        {"no tool", failure(E::needsTool()), Kind::failed, true, true, E::needsTool().errorDescription()},
        {"network", failure(E::network()), Kind::failed, false, true, E::network().errorDescription()},
        {"upcoming", failure(E::upcoming(std::nullopt)), Kind::failed, false, true, E::upcoming(std::nullopt).errorDescription()},
        {"bot check", failure(E::botCheck()), Kind::failed, false, true, E::botCheck().errorDescription()},
        {"private", failure(E::privateVideo()), Kind::failed, false, false, E::privateVideo().errorDescription()},
        {"members only", failure(E::membersOnly()), Kind::failed, false, false, E::membersOnly().errorDescription()},
        {"not one video", failure(E::notOneVideo()), Kind::failed, false, false, E::notOneVideo().errorDescription()},
        {"anything else", std::make_exception_ptr(std::runtime_error("boom")), Kind::failed, false, true, retry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The error can be of any exception type. For the runtime_error row the text "boom" must
        // not reach the message; the general retry sentence replaces it and the link is kept.
        const NetworkCheck::Outcome outcome = NetworkCheck::outcome(c.error);
        EXPECT_EQ(outcome.check.kind, c.kind);
        EXPECT_EQ(outcome.check.needsTool, c.needsTool);
        EXPECT_EQ(outcome.applies, c.applies);
        EXPECT_EQ(outcome.check.message, c.message);
    }
}

}  // namespace
}  // namespace velmorant
