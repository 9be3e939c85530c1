// The YouTube support section: each copy's actions, the progress shown and spoken while busy,
// the copy buttons and their two-second "Copied", and once over the real model with the release
// server and a fake yt-dlp the way from "Not installed" through the install to the app's own copy.
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "support/LoopbackHTTPServer.h"
#include "support/TestSupport.h"
#include "youtube/YTDLPSupport.h"
#include "ViewTestSupport.h"
#include "YouTubeTools.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/settingsviews/YouTubeSupportSection.h"

namespace velmorant {
namespace {

using Section = YouTubeSupportSection;

using test::tool;

/// Timers the test fires itself.
struct ManualTimers {
    // Callbacks stay in the order they were requested. Firing one does not remove it, so the index
    // of a later one never shifts.
    std::vector<std::function<void()>> pending;
    // The returned function keeps a pointer to this object, so the timers must outlive the
    // section. The tests declare them before the section for that reason.
    std::function<void(int, std::function<void()>)> after() {
        return [this](int milliseconds, std::function<void()> action) {
            // Checks in passing that whatever the section schedules uses the two-second delay.
            EXPECT_EQ(milliseconds, 2000);
            pending.push_back(std::move(action));
        };
    }
    void fire(size_t index) { pending.at(index)(); }
};

TEST(YouTubeSupportSectionTest, TheSectionShowsEachCopysActions) {
    test::FakeAppState state;
    ManualTimers timers;
    Section section(*state, state->youTubeSupport, timers.after());
    YouTubeSupportStatus status;
    // A finished check without any `info` means that no copy was found, which is the state that
    // offers the install and its command.
    status.hasChecked = true;
    // The section is compared straight after the set, without draining anything, so it must redraw
    // within the call.
    state->youTubeSupport.set(status);
    EXPECT_TRUE(section.installButton()->isVisibleTo(&section));
    EXPECT_TRUE(section.installButton()->isEnabled());
    EXPECT_TRUE(section.copyButton(Section::installCommand)->isVisibleTo(&section));
    EXPECT_EQ(section.copyButton(Section::installCommand)->toolTip(),
              "Copy command. Copies \u201csudo apt install yt-dlp\u201d to paste into a terminal.");

    status.info = tool(YTDLPInfo::Source::appManaged);
    state->youTubeSupport.set(status);
    EXPECT_TRUE(section.updateButton()->isVisibleTo(&section));
    EXPECT_EQ(section.actionText()->text(), "Installed by Velmorant Vazaro.");
    EXPECT_FALSE(section.installButton()->isVisibleTo(&section));

    status.info = tool(YTDLPInfo::Source::systemPackage);
    state->youTubeSupport.set(status);
    EXPECT_EQ(section.actionText()->text(), "Installed with the system's package manager. To update, run sudo apt "
                                            "install --only-upgrade yt-dlp in a terminal.");
    // A copy from the package manager is not the app's to update, so the section offers the
    // command to copy in place of an update button.
    EXPECT_TRUE(section.copyButton(Section::upgradeCommand)->isVisibleTo(&section));
    EXPECT_FALSE(section.updateButton()->isVisibleTo(&section));

    status.info = tool(YTDLPInfo::Source::other);
    state->youTubeSupport.set(status);
    EXPECT_EQ(section.actionText()->text(), "Installed outside Velmorant Vazaro and the system's package manager. "
                                            "Update it the way you installed it.");
    // For a copy of unknown origin no push button may remain, hidden containers included. The loop
    // covers QPushButton alone; a QToolButton is a different class and is not checked here.
    for (QPushButton* button : section.findChildren<QPushButton*>())
        EXPECT_FALSE(button->isVisibleTo(&section)) << button->text().toStdString();
}

TEST(YouTubeSupportSectionTest, TheStatusSymbolIsLeftOutOfAccessibility) {
    test::FakeAppState state;
    ManualTimers timers;
    YouTubeSupportStatus status;
    status.hasChecked = true;
    status.info = tool(YTDLPInfo::Source::appManaged);
    // Set before the section exists, so the constructor must pick up the current status and not
    // wait for the next change.
    state->youTubeSupport.set(status);
    Section section(*state, state->youTubeSupport, timers.after());
    section.show();
    ASSERT_TRUE(section.statusSymbol()->isVisible());
    QAccessibleInterface* symbol = QAccessible::queryAccessibleInterface(section.statusSymbol());
    ASSERT_NE(symbol, nullptr);
    // The symbol is visible on screen but reports itself invisible to assistive technology, so a
    // screen reader passes over it.
    EXPECT_TRUE(symbol->state().invisible);
}

TEST(YouTubeSupportSectionTest, BusyShowsTheProgressSpokenAndDisablesEveryAction) {
    test::FakeAppState state;
    ManualTimers timers;
    Section section(*state, state->youTubeSupport, timers.after());
    YouTubeSupportStatus status;
    status.hasChecked = true;
    status.isBusy = true;
    // 45.6 percent must be announced as 46, which means rounded; cutting off the fraction would
    // give 45.
    status.progress = 0.456;
    status.message = "Downloading yt-dlp from GitHub and checking its SHA-256 against the published list";
    state->youTubeSupport.set(status);
    EXPECT_TRUE(section.progressBar()->isVisibleTo(&section));
    EXPECT_EQ(section.progressBar()->accessibleName(), "Installing yt-dlp");
    EXPECT_EQ(section.progressBar()->accessibleDescription(), "46 percent");
    EXPECT_FALSE(section.progressMessage()->wordWrap()) << "one line while busy";
    EXPECT_EQ(section.progressMessage()->elideMode(), Qt::ElideRight);
    EXPECT_FALSE(section.checkButton()->isEnabled());
    EXPECT_FALSE(section.installButton()->isEnabled());
    EXPECT_FALSE(section.note()->isVisibleTo(&section));

    // Without a fraction: indeterminate.
    status.progress.reset();
    state->youTubeSupport.set(status);
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator without a
    // percentage.
    EXPECT_EQ(section.progressBar()->maximum(), 0);

    // Over: the message as a wrapping note.
    status.isBusy = false;
    // The same `message` field feeds both places: the one-line text beside the bar while busy, and
    // the wrapping note afterwards.
    status.message = "yt-dlp was installed.";
    state->youTubeSupport.set(status);
    EXPECT_FALSE(section.progressBar()->isVisibleTo(&section));
    EXPECT_TRUE(section.note()->isVisibleTo(&section));
    EXPECT_TRUE(section.note()->wordWrap());
    EXPECT_EQ(section.note()->text(), "yt-dlp was installed.");
}

TEST(YouTubeSupportSectionTest, OnlyTheLastCopyButtonPressedReadsCopiedUntilItsTimeIsUp) {
    test::FakeAppState state;
    ManualTimers timers;
    Section section(*state, state->youTubeSupport, timers.after());
    QPushButton* a = section.copyButton(Section::installCommand);
    QPushButton* b = section.copyButton(Section::upgradeCommand);
    a->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "sudo apt install yt-dlp");
    EXPECT_EQ(a->text(), "Copied");
    b->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "sudo apt install --only-upgrade yt-dlp");
    // Pressing the second button resets the first at once, without waiting for its timer.
    EXPECT_EQ(a->text(), "Copy command");
    EXPECT_EQ(b->text(), "Copied");
    ASSERT_EQ(timers.pending.size(), 2u);
    // This callback belongs to the first press, which is no longer the latest. It has to notice
    // that, or "Copied" would vanish from the second button too early.
    timers.fire(0);
    EXPECT_EQ(b->text(), "Copied") << "the earlier press's time leaves the later one alone";
    timers.fire(1);
    EXPECT_EQ(a->text(), "Copy command");
    EXPECT_EQ(b->text(), "Copy command");
    // Both buttons carry the same visible text, so the accessible name adds the command to tell
    // them apart.
    EXPECT_EQ(b->accessibleName(), "Copy command, sudo apt install --only-upgrade yt-dlp");
}

/// A tool whose install reports a fraction and then waits for the test.
class GatedTool final : public YouTubeSupportTool {
public:
    // Atomic because the tool can be called on a worker thread while the test reads the count on
    // its own.
    std::atomic<int> searches{0};

    std::optional<YTDLPInfo> locate() override { return std::nullopt; }
    std::optional<std::filesystem::path> locateJSRuntime() override { return std::nullopt; }
    void clearCache() override { ++searches; }
    // Reports 0.456 first and then blocks until release(). The stop token is ignored, so asking
    // the install to stop does not end the wait.
    YTDLPInfo installAppManaged(const std::function<void(double)>& progress, std::stop_token) override {
        progress(0.456);
        std::unique_lock guard(lock_);
        // The predicate covers a release() that comes before the wait begins, as well as a wakeup
        // without cause.
        released_.wait(guard, [&] { return open_; });
        return tool(YTDLPInfo::Source::appManaged);
    }
    void updateAppManaged(std::stop_token) override {}
    void release() {
        std::lock_guard guard(lock_);
        open_ = true;
        released_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable released_;
    bool open_ = false;
};

TEST(YouTubeSupportSectionTest, AVisitDuringAnInstallLooksForNothingAndShowsItsProgress) {
    test::FakeAppState state;
    auto gated = std::make_shared<GatedTool>();
    // The tool must be in place before the install starts, since that is where the model gets it
    // from.
    state->youTubeEnvironment.tool = gated;
    ManualTimers timers;
    YouTubeSupportStatus checked;
    checked.hasChecked = true;
    state->youTubeSupport.set(checked);
    state->installYouTubeSupport();
    // The tool blocks until release() is called further down, so the install cannot be running on
    // this thread. Draining inside the wait lets its report reach the model. Comparing the doubles
    // exactly works because the value is handed on without arithmetic.
    ASSERT_TRUE(test::waitFor([&] {
        state.drain();
        return state->youTubeSupport().progress == 0.456;
    }));
    {
        Section section(*state, state->youTubeSupport, timers.after());
        section.show();
        // Showing the section normally starts a search, as the last test relies on. During an
        // install it must not.
        EXPECT_EQ(gated->searches, 0) << "no search while the install runs";
        EXPECT_EQ(section.progressBar()->accessibleDescription(), "46 percent");
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(section.progressBar());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(QAccessible::Name), "Installing yt-dlp");
        EXPECT_EQ(bar->text(QAccessible::Description), "46 percent");
        EXPECT_FALSE(section.installButton()->isEnabled());
        EXPECT_FALSE(section.checkButton()->isEnabled());
    }
    // The section has already been destroyed, so the install also has to finish without one.
    // Waiting until it is no longer busy keeps the state alive until the tool has returned.
    gated->release();
    ASSERT_TRUE(test::waitFor([&] {
        state.drain();
        return !state->youTubeSupport().isBusy;
    }));
}

const std::string releasePath = "/yt-dlp/yt-dlp/releases/latest/download/";

TEST(YouTubeSupportSectionTest, FromNotInstalledThroughTheInstallToTheAppsOwnCopy) {
    // The real tool, its release host a server on this computer publishing a fake yt-dlp.
    test::LoopbackHTTPServer server;
    // `tree` supplies the tool's configuration; pointing its release host at the local server
    // keeps the download on this computer.
    test::ToolTree tree;
    tree.config.releaseHost = server.base();
    // A small script in place of the real program: when run, it prints a version.
    const std::string binary = "#!/bin/sh\necho '2026.12.01'\n";
    // Computed over exactly the bytes that the server hands out, so the download passes the tool's
    // checksum test. Changing the script needs no other edit.
    const std::string sum = YTDLP::sha256Hex(std::span(reinterpret_cast<const uint8_t*>(binary.data()), binary.size()));
    server.route(releasePath + "yt-dlp_linux", {200, binary, {}});
    // The usual checksum list format: the digest, two spaces and the file name, which must match
    // the name of the file served above.
    server.route(releasePath + "SHA2-256SUMS", {200, sum + "  yt-dlp_linux\n", {}});

    test::FakeAppState state;
    state->youTubeEnvironment.tool = makeYouTubeSupportTool(std::make_shared<YTDLP>(tree.config));
    ManualTimers timers;
    Section section(*state, state->youTubeSupport, timers.after());
    bool progressShown = false;
    // Samples the progress row at every status change, because the busy phase may be over before a
    // later check could see it. `watch` keeps the connection alive until the test ends.
    const Connection watch = state->youTubeSupport.connect([&](const YouTubeSupportStatus& status) {
        if (status.isBusy && section.progressBar()->isVisibleTo(&section)) progressShown = true;
    });
    section.show();
    // Showing the section starts the search by itself, and the text must say so before any result
    // has been drained.
    EXPECT_EQ(section.statusText()->text(), "Checking\u2026");
    ASSERT_TRUE(test::waitFor([&] {
        state.drain();
        return state->youTubeSupport().hasChecked;
    }));
    EXPECT_EQ(section.statusText()->text(), "Not installed");
    ASSERT_TRUE(section.installButton()->isEnabled());

    section.installButton()->click();
    // Nothing has been drained since the click, so the model must report itself busy within the
    // click itself.
    EXPECT_TRUE(progressShown) << "the install shows its progress row at once";
    // A much longer limit is given here, because the real tool has to download the file, check it
    // and put it in place.
    ASSERT_TRUE(test::waitFor(
        [&] {
            state.drain();
            return !state->youTubeSupport().isBusy;
        },
        30000));
    // When the install fails, the model's message is printed, which names the cause better than a
    // missing `info` would.
    ASSERT_TRUE(state->youTubeSupport().info.has_value()) << state->youTubeSupport().message.value_or("");
    EXPECT_EQ(section.actionText()->text(), "Installed by Velmorant Vazaro.");
    EXPECT_TRUE(section.updateButton()->isVisible());
    EXPECT_EQ(section.statusText()->text(), QString::fromStdString(state->youTubeSupport().info->displayName()));
    EXPECT_FALSE(section.progressBar()->isVisible());
}

}  // namespace
}  // namespace velmorant
