/*
 * Runs tables of cases through two decisions made at launch: whether the app sits in a temporary
 * place and what follows from that, and what to do about the deck windows. The install-location
 * cases record through callbacks and a log capture which steps ran. The window cases only compare
 * a returned decision with the expected one, so they need no real window.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/LaunchChecks.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

// ---- Install location.

TEST(InstallLocation, SetAsideDownloadsAndReadOnlyVolumesAreTemporary) {
    test::TemporaryFolder folder;
    // This path need not exist: the answer has to come from its text, since a missing place
    // without that folder name is expected to be false below.
    EXPECT_TRUE(InstallLocation::isTemporary("/private/var/folders/x/AppTranslocation/ABC/d/Velmorant"));
    EXPECT_FALSE(InstallLocation::isTemporary(folder.path()));
    // A place whose volume cannot be read counts as not temporary.
    EXPECT_FALSE(InstallLocation::isTemporary(folder.path() / "no" / "such" / "place"));
}

TEST(InstallLocation, TheWarningIsLoggedAndTheAdviceAskedOnlyWhenAsked) {
    const std::filesystem::path setAside = "/tmp/AppTranslocation/0A/d/Velmorant";
    const std::string warning =
        "Running from a read-only place (the disk image or a set-aside download): updates can't install from here";
    // The first three fields go in, the rest are expected back. With {true, true, false} the
    // advice is shown and declined, so the outcome is continued, quit never runs and the warning
    // is still logged.
    struct Row {
        bool temporary, ask, answerQuit;
        InstallLocation::Outcome outcome;
        bool asked, quit, logged;
    } rows[] = {
        {false, true, true, InstallLocation::Outcome::notTemporary, false, false, false},
        {true, false, true, InstallLocation::Outcome::loggedOnly, false, false, true},
        {true, true, false, InstallLocation::Outcome::continued, true, false, true},
        {true, true, true, InstallLocation::Outcome::quit, true, true, true},
    };
    test::TemporaryFolder writable;
    for (const Row& row : rows) {
        bool asked = false, quit = false;
        // A fresh capture for each row keeps an earlier row's warning from counting for this one.
        test::LogCapture log;
        const auto outcome = InstallLocation::adviseIfTemporary(
            row.temporary ? setAside : writable.path(), row.ask,
            [&](const InstallLocation::Advice& advice) {
                // The text checks here run only if the advice is asked for; the check of this flag
                // below proves that they did.
                asked = true;
                EXPECT_EQ(advice.message, "Move Velmorant Vazaro to an installed location first");
                EXPECT_EQ(advice.quitTitle, "Quit");
                EXPECT_EQ(advice.continueTitle, "Continue Anyway");
                EXPECT_TRUE(advice.informative.ends_with(
                    "\n\nQuit, move Velmorant Vazaro to an installed location, then open it from there."));
                return row.answerQuit;
            },
            [&] { quit = true; });
        EXPECT_EQ(outcome, row.outcome) << row.temporary << row.ask << row.answerQuit;
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(quit, row.quit);
        EXPECT_EQ(log.contains(warning), row.logged);
    }
}

// ---- The deck-window guard.

TEST(MainWindowGuard, DecidesFromTheDeckWindowsAlone) {
    using F = MainWindowGuard::Finding;
    using D = MainWindowGuard::Decision;
    struct Row {
        // An empty list with seen set still expects onScreen, even when openIfMissing is true;
        // with seen unset it is missing, and the second member of the decision follows
        // openIfMissing.
        std::vector<MainWindowGuard::DeckWindow> windows;
        bool seen, openIfMissing;
        D expected;
    } rows[] = {
        {{}, false, false, D{F::missing, false}},
        {{}, false, true, D{F::missing, true}},
        {{{false, false}}, false, false, D{F::broughtForward, false, true}},
        {{{false, true}}, false, true, D{F::onScreen}},
        {{{false, true}, {true, false}}, false, true, D{F::onScreen, false, false, true}},
        {{}, true, true, D{F::onScreen}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MainWindowGuard::decide(row.windows, row.seen, row.openIfMissing), row.expected)
            << row.windows.size() << row.seen << row.openIfMissing;
}

}  // namespace
}  // namespace velmorant
