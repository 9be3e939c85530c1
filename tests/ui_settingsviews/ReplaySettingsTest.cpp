// The Vazaro page: typed values are clamped before they are stored (the replay delay through the
// model, so the running replay moves too), every commit writes even when nothing changes, and
// the return-to-live toggle names where Program goes back to.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "settings/DefaultsKeyChanges.h"
#include "PageTestSupport.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/ReplaySettings.h"

namespace velmorant {
namespace {

// The replay delay goes through the model, as the settings window wires it.
std::function<void(double)> modelDelay(AppState& state) {
    // The state is captured by reference, so the returned function must not outlive it. The tests
    // declare the state before the page that keeps the function.
    return [&state](double seconds) { state.setDelay(seconds); };
}

// All cases run on one page in table order, so a row starts with what the case before it left
// there.
TEST(ReplaySettingsTest, CommitsStoreTheClampedValueAndTheRowShowsIt) {
    test::FakeAppState state;
    AppSettings& s = state->settings();
    ReplaySettings page(state->settings(), modelDelay(*state));
    page.show();
    // The stored value is a getter, not a number, because it has to be read after the commit.
    struct Case {
        NumberEntryRow* row;
        const char* typed;
        std::function<double()> stored;
        double expected;
        const char* shown;
    };
    // The cases show the bounds: the delay stays within 1 to 86400 s, the pre-roll does not go
    // below 0 and the post-roll does not exceed 600. Infinity ends at the upper bound, and a delay
    // that is not a number at the lower one.
    const std::vector<Case> cases{
        {page.delayRow(), "0.5", [&] { return s.defaultDelaySeconds(); }, 1, "1"},
        {page.delayRow(), "100000", [&] { return s.defaultDelaySeconds(); }, 86400, "86,400"},
        {page.delayRow(), "1.5", [&] { return s.defaultDelaySeconds(); }, 1.5, "1.5"},
        {page.delayRow(), "nan", [&] { return s.defaultDelaySeconds(); }, 1, "1"},
        {page.preRollRow(), "-3", [&] { return s.preRollSeconds(); }, 0, "0"},
        {page.postRollRow(), "900", [&] { return s.postRollSeconds(); }, 600, "600"},
        {page.postRollRow(), "inf", [&] { return s.postRollSeconds(); }, 600, "600"},
    };
    for (const Case& c : cases) {
        test::commitTyped(c.row, QString::fromUtf8(c.typed));
        EXPECT_EQ(c.stored(), c.expected) << c.typed;
        EXPECT_EQ(c.row->field()->text(), NumberRow::format(c.expected, c.row->field()->locale())) << c.typed;
    }
}

TEST(ReplaySettingsTest, EveryCommitWritesEvenWhenTheValueIsTheSame) {
    test::FakeAppState state;
    AppSettings& s = state->settings();
    // Set before the page is built and the spy attached, so this write is not counted and the
    // first commit below repeats the stored value.
    s.preRollSeconds.set(10);
    ReplaySettings page(state->settings(), modelDelay(*state));
    page.show();
    int writes = 0;
    // The store announces every write of the key, also of an equal value.
    const Connection spy = DefaultsKeyChanges::observe(*s.defaults(), "preRollSeconds", [&] { ++writes; });
    // From a stored 10 the commits write 10, then 0 (clamped from -1), then 0 again. Just one of
    // them changes the value, so a page that skipped equal values would give a count of 1 instead
    // of 3.
    test::commitTyped(page.preRollRow(), "10");
    test::commitTyped(page.preRollRow(), "-1");
    test::commitTyped(page.preRollRow(), "0");
    EXPECT_EQ(s.preRollSeconds(), 0);
    EXPECT_EQ(writes, 3);
}

TEST(ReplaySettingsTest, TheReplayDelayMovesTheRunningReplayAtOnce) {
    test::FakeAppState state;
    auto services = std::make_shared<FakeServices>();
    state->services.set(services);
    // Drops whatever calls attaching the services may have caused, so the count below covers the
    // commit alone.
    services->clearCalls();
    ReplaySettings page(state->settings(), modelDelay(*state));
    page.show();
    test::commitTyped(page.delayRow(), "45");
    EXPECT_EQ(state->settings().defaultDelaySeconds(), 45);
    EXPECT_EQ(state->replay().delaySeconds, 45);
    // One call means the replay is moved once per commit. The assertion also guards the index on
    // the next line.
    ASSERT_EQ(services->calls().size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // argument's formatting open.
    EXPECT_EQ(services->calls()[0].rfind("setDelay(", 0), 0u) << services->calls()[0];
}

TEST(ReplaySettingsTest, TheReturnToggleNamesDelayOrInputAndFollowsTheSwitch) {
    test::FakeAppState state;
    AppSettings& s = state->settings();
    // Switched off before the page is built, to test the label's first text. The later switch
    // tests that an existing page updates it.
    s.programDelayEnabled.set(false);
    ReplaySettings page(state->settings(), modelDelay(*state));
    EXPECT_EQ(page.returnToggle()->text(), "Back to Input when Vazaro catches up to live");
    s.programDelayEnabled.set(true);
    EXPECT_EQ(page.returnToggle()->text(), "Back to Delay when Vazaro catches up to live");
    // Toggle and setting are compared with each other before and after the click, so the test does
    // not depend on the default.
    EXPECT_EQ(page.returnToggle()->isChecked(), s.returnToLiveAtBufferEnd());
    page.returnToggle()->click();
    EXPECT_EQ(s.returnToLiveAtBufferEnd(), page.returnToggle()->isChecked());
    // A single click must give true, so this relies on the setting being off in fresh settings.
    page.pauseToggle()->click();
    EXPECT_TRUE(s.pauseOnEnterReplay());
}

}  // namespace
}  // namespace velmorant
