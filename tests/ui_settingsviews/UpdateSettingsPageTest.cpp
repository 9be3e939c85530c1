/*
 * Runs the Updates page against a fake updater, for a model without a controller, for one whose
 * updater failed to start and for a running one. Rows are found by object name, and a hidden row
 * counts as missing, so the checks describe what the user sees. Clicks travel from the page to the
 * updater, and the updater's delegate calls travel back through the controller to the page, which
 * redraws. Widgets may be replaced by a redraw, so they are looked up again after one. The last
 * test checks the separate notice box that presents a release's texts.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "FakeUpdater.h"
#include "ViewTestSupport.h"
#include "app/UpdateWiring.h"
#include "ui/settingsviews/UpdateSettingsPage.h"
#include "ui/kit/ToggleSwitch.h"

namespace velmorant {
namespace {

using Updating = test::UpdatingModel;

// Finds a named descendant at any depth, a QLabel unless another type is given. isVisibleTo() asks
// whether the widget would show once the page does, so one inside a hidden container counts as
// absent. Gives null when there is none, and callers that use the result must check it first.
template <class Widget = QLabel>
Widget* part(const QWidget& page, const char* name) {
    // Several widgets can bear the same name, so hidden ones are passed over until a visible one
    // turns up.
    for (Widget* found : page.findChildren<Widget*>(name))
        if (found->isVisibleTo(&page)) return found;
    return nullptr;
}

std::string textOf(const QWidget& page, const char* name) {
    const QLabel* found = part(page, name);
    return found ? found->text().toStdString() : "<none>";
}

/// The visible text of the automatic section's message (a label, or a symbol and a label).
std::string automaticText(const QWidget& page) {
    // The message is either a label itself or a container whose inner label is named "text". The
    // cast tells them apart, and the second lookup then starts from the container.
    if (QWidget* line = part<QWidget>(page, "automaticText")) {
        if (auto* label = qobject_cast<QLabel*>(line)) return label->text().toStdString();
        return textOf(*line, "text");
    }
    return "<none>";
}

const std::vector<ReleaseNote> notes{{"2.1", "2026-11-30", {"Workspaces", "A quieter update check"}},
                                     {"2.0", "2026-10-01", {"Program delay"}}};

TEST(UpdateSettingsPage, TheAutomaticSectionFollowsTheController) {
    const std::string footer =
        "Velmorant Vazaro checks hourly and at launch. Updates are never offered while recording, streaming or "
        "playing media; a version found mid-show is announced quietly and offered once the show is over.";
    {
        // This model is given no update controller. The page must explain that in words and leave
        // out the switch, the button and the footer, since there is nothing for them to act on.
        test::FakeAppState model;
        UpdateSettingsPage page(model->settings(), *model, notes);
        page.show();
        EXPECT_EQ(automaticText(page), "Updates are turned off in this run.");
        EXPECT_EQ(part<ToggleSwitch>(page, "automatic"), nullptr);
        EXPECT_EQ(part<QPushButton>(page, "checkForUpdates"), nullptr);
        EXPECT_EQ(part(page, "footer"), nullptr);
        EXPECT_TRUE(page.automatic()) << "on without a controller";
    }
    {
        // The text given to the model is the reason the updater fails to start, and the page
        // appends it to its own wording.
        Updating failed("The feed address is not valid.");
        UpdateSettingsPage page(failed.state->settings(), *failed.state, notes);
        page.show();
        EXPECT_EQ(automaticText(page), "Updates are unavailable: The feed address is not valid.");
        EXPECT_EQ(part<ToggleSwitch>(page, "automatic"), nullptr);
        EXPECT_EQ(part(page, "footer"), nullptr);
    }
    {
        Updating running;
        UpdateSettingsPage page(running.state->settings(), *running.state, notes);
        page.show();
        // With a running updater the message gives way to the controls.
        EXPECT_EQ(automaticText(page), "<none>");
        EXPECT_EQ(textOf(page, "footer"), footer);
        ASSERT_NE(part<QPushButton>(page, "checkForUpdates"), nullptr);
        EXPECT_EQ(part<QPushButton>(page, "checkForUpdates")->text().toStdString(), "Check for Updates\u2026");
        EXPECT_EQ(part<QPushButton>(page, "checkForUpdates")->toolTip().toStdString(),
                  "Check for Updates. Looks for a newer Velmorant Vazaro now.");
    }
}

TEST(UpdateSettingsPage, TheSwitchAndTheButtonActOnTheUpdater) {
    Updating running;
    UpdateSettingsPage page(running.state->settings(), *running.state, notes);
    page.show();
    ToggleSwitch* toggle = part<ToggleSwitch>(page, "automatic");
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isChecked()) << "the controller turns automatic checks on when it starts";
    // One click in each direction, checked at the updater and not at the switch, shows that the
    // choice really arrives there.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(running.updater->automatic);
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(running.updater->automatic);

    QTest::mouseClick(part<QPushButton>(page, "checkForUpdates"), Qt::LeftButton);
    EXPECT_EQ(running.updater->userChecks, 1);

    // Each showing reads the updater again: a choice made elsewhere shows.
    running.updater->automatic = false;
    // The line above changes the fake directly and announces nothing. Hiding and showing the page
    // makes it read the value again.
    page.hide();
    page.show();
    // Looked up anew, because `toggle` may point to a widget from before the page was shown again.
    EXPECT_FALSE(part<ToggleSwitch>(page, "automatic")->isChecked());
}

TEST(UpdateSettingsPage, AnUpdateHeldBackDuringTheShowStaysNamedOnThePage) {
    Updating running;
    UpdateSettingsPage page(running.state->settings(), *running.state, notes);
    page.show();
    EXPECT_EQ(part<QWidget>(page, "waiting"), nullptr);

    // The operator's check finds an update while the stream runs and the updater leaves it to
    // the application, all within the button's click: the page redraws under the button.
    running.startStreaming();
    // The fake calls this from within the check, so the delegate is told of the update before the
    // click returns. The first argument, false, says that the updater will not show the update
    // itself.
    running.updater->duringCheck = [&] {
        running.updater->delegate()->willHandleShowingUpdate(false, {"2.2", "2026-12-20", {}});
    };
    QTest::mouseClick(part<QPushButton>(page, "checkForUpdates"), Qt::LeftButton);
    EXPECT_EQ(running.state->deferredUpdateVersion(), "2.2");
    const std::string waiting = "Velmorant Vazaro 2.2 is waiting until recording and streaming stop.";
    ASSERT_NE(part<QWidget>(page, "waiting"), nullptr);
    // The message sits in a label inside the "waiting" row, so the search starts from that row and
    // cannot pick up another "text" label.
    EXPECT_EQ(textOf(*part<QWidget>(page, "waiting"), "text"), waiting);

    // The updater later shows it itself: the controller forgets it, the page still names it.
    running.updater->delegate()->willHandleShowingUpdate(true, {"2.2", "2026-12-20", {}});
    // The end of the session is when the controller must have dropped its deferred version;
    // refresh() then makes the page draw from the state as it stands.
    running.updater->delegate()->willFinishUpdateSession();
    page.refresh();
    EXPECT_EQ(running.controller->deferredVersion(), std::nullopt);
    // With the controller's version empty and the row still naming 2.2, the page cannot be relying
    // on the controller's record alone.
    EXPECT_EQ(textOf(*part<QWidget>(page, "waiting"), "text"), waiting);
}

TEST(UpdateSettingsPage, ListsTheFactsAndTheReleaseNotes) {
    Updating running;
    // Noon on 17 December. The check further down looks for the year alone, which no time zone can
    // move from that date.
    running.updater->lastCheck = Date(std::chrono::sys_days(std::chrono::year(2026) / 12 / 17)) + std::chrono::hours(12);
    UpdateSettingsPage page(running.state->settings(), *running.state, notes);
    page.show();
    EXPECT_EQ(textOf(page, "installed"), installedVersionText(installedShortVersion(), installedBuildVersion()));
    // The expected text comes from the page's own function, so this proves that the row shows the
    // right moment. The search for "2026" is the independent check on the wording.
    EXPECT_EQ(textOf(page, "lastChecked"), UpdateSettingsPage::lastCheckedText(*running.updater->lastCheck));
    EXPECT_NE(textOf(page, "lastChecked").find("2026"), std::string::npos);

    // The rows are expected in the order of `notes`, so the first is 2.1 and the second 2.0.
    const auto releases = page.findChildren<QWidget*>("release");
    ASSERT_EQ(releases.size(), 2);
    EXPECT_EQ(textOf(*releases[0], "version"), "2.1");
    EXPECT_EQ(textOf(*releases[0], "date"), "2026-11-30");
    std::vector<std::string> lines;
    for (QLabel* line : releases[0]->findChildren<QLabel*>("note")) lines.push_back(line->text().toStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{"\u2022 Workspaces", "\u2022 A quieter update check"}));
    EXPECT_EQ(textOf(*releases[1], "version"), "2.0");

    // No check yet, and no notes: neither row shows.
    Updating fresh;
    UpdateSettingsPage empty(fresh.state->settings(), *fresh.state, {});
    empty.show();
    EXPECT_EQ(part(empty, "lastChecked"), nullptr);
    // With an empty list of notes, not even an empty release row may remain.
    EXPECT_TRUE(empty.findChildren<QWidget*>("release").isEmpty());
}

TEST(UpdateSettingsPage, TheFeedRowShowsTheHostOfTheFeedSetting) {
    struct Row {
        std::string feed;
        // nullopt means that the row is not shown at all. A file address is valid but names no
        // host, so it gets no row either.
        std::optional<std::string> host;
    } rows[] = {
        {"https://updates.example.com/feed.json", "updates.example.com"},
        {"file:///srv/feed.json", std::nullopt},
        {"not an address", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        test::FakeAppState model;
        // Stored before the page is built, so the page finds the feed when it first draws.
        model->settings().defaults()->set(updateFeedKey, row.feed);
        UpdateSettingsPage page(model->settings(), *model, {});
        page.show();
        EXPECT_EQ(textOf(page, "updateFeed"), row.host.value_or("<none>")) << row.feed;
    }
}

TEST(UpdateNotice, AFeedsTextsShowAsWrittenAndOpenNothing) {
    // The tags would turn into a clickable link if a label took this for rich text, which QLabel's
    // default format does when it recognises markup.
    const std::string link = "<a href=\"file:///tmp/run.desktop\">Install now</a>";
    const ReleaseNote update{"9.0 <b>final</b>", "2027-01-01", {link, "Faster"}};
    const auto box = makeUpdateNotice(update);
    EXPECT_EQ(box->text().toStdString(), "Velmorant Vazaro 9.0 <b>final</b> is available");
    // Each note becomes a line of its own with a bullet and a line break, the last one included,
    // and the markup stays visible as typed.
    EXPECT_EQ(box->informativeText().toStdString(), "\u2022 " + link + "\n\u2022 Faster\n");
    // The message box creates its labels itself, so they are gathered from its children. The
    // ASSERT keeps the loop from passing with nothing to check.
    const auto labels = box->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (const QLabel* label : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_FALSE(label->openExternalLinks());
        EXPECT_FALSE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    }
}

}  // namespace
}  // namespace velmorant
