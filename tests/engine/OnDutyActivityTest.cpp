// Keeping this computer awake while the show runs: only changes act, retiring is final, and
// letting go of a held activity ends it without a word.
#include "engine/OnDutyActivity.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "DutyFakes.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

int countOf(const std::vector<std::string>& messages, std::string_view text) {
    // Counts whole messages that are equal to the text; a longer message containing it does not
    // count.
    return int(std::count(messages.begin(), messages.end(), std::string(text)));
}

TEST(OnDutyActivity, OnlyChangesActAndRetiringIsFinal) {
    enum Op { on, off, retire };
    struct Case {
        const char* name;
        std::vector<Op> ops;
        int begun, ended, beganLogs, endedLogs;
        bool heldAfter;
    };
    // The first row repeats `on` 72000 times and expects one begin and one log line, so callers
    // may restate the same state freely. {on, off, on} gives two begins and one end, leaving one
    // held. After `retire`, a later `on` begins nothing.
    const std::vector<Case> cases = {
        {"repeated on begins once", std::vector<Op>(72000, on), 1, 0, 1, 0, true},
        {"off without an activity does nothing", {off, off}, 0, 0, 0, 0, false},
        {"on then off ends it", {on, on, off, off}, 1, 1, 1, 1, false},
        {"on again after off begins anew", {on, off, on}, 2, 1, 2, 1, true},
        {"retire while on duty ends it once", {on, retire, retire, on}, 1, 1, 1, 1, false},
        {"retire while idle says nothing and stays retired", {retire, on, off, on}, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stayAwake = std::make_shared<test::CountingStayAwake>();
        test::LogCapture log;
        OnDutyActivity activity(stayAwake);
        for (Op op : c.ops) {
            if (op == retire)
                activity.retire();
            else
                activity.set(op == on);
        }
        EXPECT_EQ(stayAwake->counts->begun, c.begun);
        EXPECT_EQ(stayAwake->counts->ended, c.ended);
        EXPECT_EQ(activity.isHeld(), c.heldAfter);
        // The fake's own balance has to agree with isHeld(), so an activity cannot be reported as
        // dropped while it is still held, or the reverse.
        EXPECT_EQ(stayAwake->held(), c.heldAfter ? 1 : 0);
        const auto messages = log.messages();
        EXPECT_EQ(countOf(messages, OnDutyActivity::beganMessage), c.beganLogs);
        EXPECT_EQ(countOf(messages, OnDutyActivity::endedMessage), c.endedLogs);
    }
}

TEST(OnDutyActivity, AsksWithTheShowsReasonAndLetsGoSilentlyWhenDestroyed) {
    auto stayAwake = std::make_shared<test::CountingStayAwake>();
    test::LogCapture log;
    {
        // The inner scope destroys the activity while it is still on. The hold falls from 1 to 0,
        // yet the ended message, which set(false) would log, must not appear.
        OnDutyActivity activity(stayAwake);
        activity.set(true);
        ASSERT_EQ(stayAwake->held(), 1);
    }
    EXPECT_EQ(stayAwake->held(), 0);
    EXPECT_EQ(stayAwake->counts->reasons,
              std::vector<std::string>{"Velmorant Vazaro is recording, streaming or sending Program"});
    EXPECT_EQ(countOf(log.messages(), OnDutyActivity::endedMessage), 0);
    EXPECT_EQ(countOf(log.messages(), "Keeping this computer and its displays awake while the show runs"), 1);
}

TEST(OnDutyActivity, WithoutADesktopServiceTheStateStillFollowsTheShow) {
    // A null service is a valid argument: held and retired are tracked by the activity itself, and
    // set() and retire() must work without anything to call.
    OnDutyActivity activity(nullptr);
    activity.set(true);
    EXPECT_TRUE(activity.isHeld());
    activity.retire();
    EXPECT_FALSE(activity.isHeld());
    EXPECT_TRUE(activity.isRetired());
}

}  // namespace
}  // namespace velmorant
