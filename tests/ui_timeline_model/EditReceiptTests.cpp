// The edit receipts: the kill reason's one form, the texts from frame counts, the delay's role,
// and the flow over the model's delay status and the edit list: one receipt per edit whichever
// change is heard first, nothing for stale or foreign changes, what is spoken, the learned
// removal tip, and the dismissal of only the receipt still shown.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "ModelTestSupport.h"
#include "app/support/FakeServices.h"
#include "control/DeckSpeech.h"
#include "delay/ProgramTimeline.h"
#include "settings/DefaultsStore.h"
#include "ui/timeline/model/EditReceipts.h"
#include "ui/timeline/model/TimelineInterfaceSettings.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

// One frame lasts 1/25 s, so the 10 s kill used throughout is 250 frames and 100 frames are 4.0 s.
const FrameRate receiptRate{1, 25};

// The form is "Kill ", a whole number and " s", with nothing before, after or doubled. Zero is
// accepted as a number, so 0.0 differs from no kill at all.
TEST(EditReceiptRules, onlyTheExactKillFormIsAKill) {
    EXPECT_EQ(EditReceipts::killSeconds("Kill 10 s"), 10.0);
    EXPECT_EQ(EditReceipts::killSeconds("Kill 0 s"), 0.0);
    for (const char* other : {"Kill 2.5 s", "kill 10 s", "Kill  10 s", "Kill 10 s.", "Kill -1 s", "Kill s", "Kill 10",
                              "", "Ripple delete", "Kill 10 s ", " Kill 10 s"})
        EXPECT_EQ(EditReceipts::killSeconds(other), std::nullopt) << other;
}

// Three counts decide the texts: the kill's full length, the edit's length and the frames it newly
// removed. Full length minus edit had aired; edit minus added was already removed. For 250, 150
// and 100 that is 4.0 s aired, 2.0 s already removed and 4.0 s killed.
TEST(EditReceiptRules, textsFromFrameCounts) {
    struct Case {
        const char* name;
        std::optional<double> seconds;
        int64_t edit, added;
        std::string headline;
        std::optional<std::string> aside;
    };
    // A single frame is treated as rounding: one added frame still reads as nothing, and one frame
    // already removed (101 against 100) gets no aside. When nothing was added the headline says so
    // itself, and the aside mentions only what had aired.
    const std::vector<Case> cases{
        {"a plain removal", std::nullopt, 100, 100, "Removed 4.0 s", std::nullopt},
        {"a kill partly aired", 10, 150, 150, "Killed 6.0 s of 10 s", "the rest had aired"},
        {"a kill partly removed already", 10, 250, 200, "Killed 8.0 s of 10 s", "2.0 s was already removed"},
        {"a kill removed and aired in part", 10, 150, 100, "Killed 4.0 s of 10 s",
         "2.0 s was already removed · 4.0 s had aired"},
        {"a kill of one frame", 10, 1, 1, "Nothing to kill", "all 10 s had aired"},
        {"a whole kill", 10, 250, 250, "Killed 10.0 s", std::nullopt},
        {"one new frame counts as nothing", std::nullopt, 1, 1, "Already removed", std::nullopt},
        {"a removal adding nothing", std::nullopt, 100, 0, "Already removed", std::nullopt},
        {"a kill adding nothing, all removed before", 10, 250, 0, "Already removed", std::nullopt},
        {"a kill adding nothing, partly aired", 10, 150, 0, "Already removed", "4.0 s had aired"},
        {"one frame already removed is not mentioned", std::nullopt, 101, 100, "Removed 4.0 s", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain removal has no asked length, so it passes no frame count and can never report an
        // aired part.
        const std::optional<int64_t> frames = c.seconds ? std::optional<int64_t>(receiptRate.frames(*c.seconds)) : std::nullopt;
        const auto [headline, aside] = EditReceipts::receiptText(c.seconds, frames, c.edit, c.added, receiptRate);
        EXPECT_EQ(headline, c.headline);
        EXPECT_EQ(aside, c.aside);
    }
}

TEST(EditReceiptRules, delayRoleAndArchiveSuffixes) {
    using Role = Theme::Role;
    // The role grows more urgent as the second number nears the first: 15 of 26 is program, 20 is
    // caution, and 26 or more is onAir. The flag lifts program to caution but doesn't soften
    // onAir.
    EXPECT_EQ(EditReceipts::delayRole(26, 15, false), Role::program);
    EXPECT_EQ(EditReceipts::delayRole(26, 15, true), Role::caution);
    EXPECT_EQ(EditReceipts::delayRole(26, 20, false), Role::caution);
    EXPECT_EQ(EditReceipts::delayRole(26, 26, false), Role::onAir);
    EXPECT_EQ(EditReceipts::delayRole(26, 40, true), Role::onAir);
    // The preposition follows the headline: "from" for removals, "in" for "Nothing to kill", and
    // "to" when the flag marks a restore.
    EXPECT_EQ(EditReceipts::archiveSuffixed("Removed 4.0 s", false), "Removed 4.0 s from the live program");
    EXPECT_EQ(EditReceipts::archiveSuffixed("Already removed", false), "Already removed from the live program");
    EXPECT_EQ(EditReceipts::archiveSuffixed("Nothing to kill", false), "Nothing to kill in the live program");
    EXPECT_EQ(EditReceipts::archiveSuffixed("Restored 4.0 s", true), "Restored 4.0 s to the live program");
}

/// Records the deck's spoken lines at once.
class RecordingSink final : public AnnouncementSink {
public:
    // The second argument is ignored; the tests compare only the texts and their order.
    void announce(const std::string& text, bool) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// Runs the receipts against a real timeline and a fake model. A test edits the timeline, publishes
// its totals into the model, then calls the change handlers itself, which lets it choose the order
// in which they are heard.
class EditReceiptFlowTest : public ::testing::Test {
protected:
    // The series, the program source and the delay are in place before the receipts are built and
    // appear. A series not seen yet would have its first change recorded without a receipt, and
    // the tests expect one from the first removal.
    void SetUp() override {
        timeline = std::make_shared<ProgramTimeline>(receiptRate);
        services->timeline = timeline;
        model->services.set(services);
        EngineStatus engine = model->engine();
        engine.frameRate = receiptRate;
        engine.seriesID = series;
        model->engine.set(engine);
        ProgramStatus program = model->program();
        program.source = ProgramSource::editedDelay;
        model->program.set(program);
        speech.setSink(&sink);
        // 750 frames are a delay of 30.0 s. No test changes the clock afterwards, so the delays
        // expected later are this value less what was removed, or plus what was restored.
        setDelayFrames(30 * 25);
        // The archive state is passed as a function reading the member at each call, so a test can
        // switch it after the receipts exist.
        receipts = std::make_unique<EditReceipts>(*model, *model, model->clocks, *model, settings,
                                                  [this] { return archive; }, speech);
        receipts->setOnChange([this] { ++changes; });
        receipts->appeared();
    }

    void setDelayFrames(int64_t frames) {
        ClocksSnapshot next = model->clocks.snapshot();
        next.delayFrames = frames;
        model->clocks.apply(next);
    }
    // Edits the timeline only. Until publish() the model still shows the old totals, which is how
    // a test makes a published total stale.
    void remove(int64_t start, int64_t end, std::string reason = "Ripple delete") {
        EditDecision edit;
        edit.id = Uuid::random();
        edit.action = EditAction::remove();
        edit.sourceStart = start;
        edit.sourceEnd = end;
        edit.reason = std::move(reason);
        timeline->apply(edit);
    }
    /// Publishes the timeline's status; returns the old total and count.
    std::pair<int64_t, int64_t> publish() {
        ProgramDelayStatus status = model->programDelay();
        // Read before the fields are overwritten, since the handlers need both the old and the new
        // value.
        const std::pair<int64_t, int64_t> old{status.removedFrames, status.editCount};
        status.removedFrames = timeline->removedFrames();
        status.editCount = timeline->editCount();
        status.canUndo = timeline->canUndo();
        status.canRedo = timeline->canRedo();
        model->programDelay.set(status);
        return old;
    }
    // Calls the two handlers in the chosen order. Use the pair returned by the publish() just
    // before, because the new values are read from the model.
    void handle(std::pair<int64_t, int64_t> old, bool countFirst) {
        const ProgramDelayStatus& now = model->programDelay();
        if (countFirst) receipts->editCountChanged(old.second, now.editCount);
        // A total that did not change is not reported, as with a change signal. An edit that adds
        // nothing therefore reaches the receipts through its count alone.
        if (old.first != now.removedFrames) receipts->removedFramesChanged(old.first, now.removedFrames);
        if (!countFirst) receipts->editCountChanged(old.second, now.editCount);
    }

    /// One removal, then one of the same frames, with the handlers in the given order.
    void expectOneReceiptPerEdit(bool countFirst) {
        remove(1000, 1100);
        handle(publish(), countFirst);
        // Fatal, so the receipt is not dereferenced when there is none. It leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(receipts->receipt());
        EXPECT_EQ(receipts->receipt()->headline, "Removed 4.0 s");
        // Both handlers have run by now, yet they announce one change between them.
        EXPECT_EQ(changes, 1);
        // 30.0 s of delay less the 4.0 s removed leaves 26.0 s.
        EXPECT_EQ(sink.lines, std::vector<std::string>{"Removed 4.0 s. Delay now 26.0 s."});
        EXPECT_EQ(receipts->receiptEditCount(), 1);
        // A removal that worked marks the removal tip as learned in the settings.
        EXPECT_TRUE(settings.removeLearned());

        // A second removal of the same frames adds nothing: only the count reports it.
        remove(1000, 1100);
        handle(publish(), countFirst);
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(receipts->receipt()->headline, "Already removed");
        EXPECT_EQ(receipts->receipt()->aside, std::nullopt);
        EXPECT_EQ(sink.lines.size(), 2u);
    }

    test::FakeAppState model;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::shared_ptr<ProgramTimeline> timeline;
    // Built from the model's defaults, so the model must be declared above it.
    TimelineInterfaceSettings settings{model->settings().defaults()};
    DeckSpeech speech;
    RecordingSink sink;
    Uuid series = Uuid::random();
    bool archive = false;
    int changes = 0;
    // Declared last and so destroyed first, while the model, settings and speech it was built with
    // still exist.
    std::unique_ptr<EditReceipts> receipts;
};

TEST_F(EditReceiptFlowTest, oneEditGivesOneReceiptWhenTheTotalIsHeardFirst) { expectOneReceiptPerEdit(false); }

TEST_F(EditReceiptFlowTest, oneEditGivesOneReceiptWhenTheCountIsHeardFirst) { expectOneReceiptPerEdit(true); }

TEST_F(EditReceiptFlowTest, aKillSpeaksWhatAiredAndTheDelayLeft) {
    // 150 frames are 6.0 s of the 250 asked for, so the other 100 had aired, and 30.0 s of delay
    // falls to 24.0 s.
    remove(2000, 2150, "Kill 10 s");
    handle(publish(), false);
    ASSERT_TRUE(receipts->receipt());
    EXPECT_EQ(receipts->receipt()->headline, "Killed 6.0 s of 10 s");
    EXPECT_EQ(receipts->receipt()->delayNow, "24.0 s");
    EXPECT_EQ(sink.lines, std::vector<std::string>{"Killed 6.0 s of 10 s, the rest had aired. Delay now 24.0 s."});
    // Without a bypass the tooltip repeats the spoken line word for word.
    EXPECT_EQ(receipts->receipt()->tooltip(), sink.lines.front());
}

TEST_F(EditReceiptFlowTest, aBypassIsNamedShortlyAndSpokenInFull) {
    ProgramStatus program = model->program();
    // With the replay as source viewers don't see the edited delay. The receipt then carries a
    // short note for display and the model's full text as detail.
    program.source = ProgramSource::replay;
    model->program.set(program);
    remove(2000, 2150, "Kill 10 s");
    handle(publish(), false);
    ASSERT_TRUE(receipts->receipt());
    EXPECT_EQ(receipts->receipt()->bypassNote, "viewers are seeing Vazaro");
    EXPECT_EQ(receipts->receipt()->bypassDetail, model->killBypassNote());
    // The remaining 24.0 s alone does not decide the colour here; the bypass shows as caution.
    EXPECT_EQ(receipts->receipt()->delayRole, Theme::Role::caution);
    EXPECT_NE(sink.lines.front().find(*model->killBypassNote()), std::string::npos);
    // Under a bypass the tooltip is the model's note alone, whereas the spoken line only contains
    // it.
    EXPECT_EQ(receipts->receipt()->tooltip(), *model->killBypassNote());
}

TEST_F(EditReceiptFlowTest, changesThatMakeNoReceipt) {
    // The first change of a series not seen yet only records the series.
    const Uuid next = Uuid::random();
    EngineStatus engine = model->engine();
    engine.seriesID = next;
    // Only the engine status changes. seriesChanged() is not called, so the receipts find the new
    // series while handling the removal.
    model->engine.set(engine);
    remove(1000, 1100);
    handle(publish(), false);
    EXPECT_FALSE(receipts->receipt());
    EXPECT_EQ(receipts->receiptSeriesID(), next);
    // The total is accepted even without a receipt, so the next change is measured from 100 and
    // not from 0.
    EXPECT_EQ(receipts->acceptedRemovedFrames(), 100);

    // A published total the timeline has already passed changes nothing.
    remove(3000, 3050);
    // The timeline stands at 150 after the unpublished removal, so this report of 100 is out of
    // date.
    receipts->removedFramesChanged(0, 100);
    EXPECT_FALSE(receipts->receipt());
    EXPECT_EQ(receipts->acceptedRemovedFrames(), 100);

    // The total dropping to 0 with no undo or redo history.
    handle(publish(), false);
    // Taken after the 150 frames were published and handled, so that only the drop to 0 is
    // measured.
    const int before = changes;
    auto fresh = std::make_shared<ProgramTimeline>(receiptRate);
    // Both pointers must change: the receipts reach the timeline through the services, while
    // publish() reads the fixture's own.
    services->timeline = fresh;
    timeline = fresh;
    handle(publish(), false);
    EXPECT_EQ(model->programDelay().removedFrames, 0);
    EXPECT_EQ(changes, before);
    EXPECT_EQ(receipts->acceptedRemovedFrames(), 0);
}

TEST_F(EditReceiptFlowTest, anEditCountRiseWhileRedoIsPossibleOnlyKeepsTheBooks) {
    remove(1000, 1100);
    handle(publish(), false);
    const int before = changes;
    remove(1000, 1100);
    // The pair is taken before canRedo is set by hand, so the count handler still sees the rise
    // from 1 to 2. The total stays at 100 and is not reported.
    auto old = publish();
    ProgramDelayStatus status = model->programDelay();
    status.canRedo = true;
    model->programDelay.set(status);
    handle(old, true);
    EXPECT_EQ(changes, before);
    // The count is kept up to date without a receipt, so a later edit is compared with 2.
    EXPECT_EQ(receipts->receiptEditCount(), 2);
}

TEST_F(EditReceiptFlowTest, undoGivesARestoreReceiptWithTheDelayGivenBack) {
    remove(1000, 1100);
    handle(publish(), false);
    timeline->undo();
    handle(publish(), false);
    ASSERT_TRUE(receipts->receipt());
    EXPECT_TRUE(receipts->receipt()->isRestore);
    EXPECT_EQ(receipts->receipt()->headline, "Restored 4.0 s");
    // The restored 4.0 s come on top of the 30.0 s the clock shows.
    EXPECT_EQ(receipts->receipt()->delayNow, "34.0 s");
    EXPECT_EQ(receipts->dismissTimer().interval(), EditReceipts::restoreDismissMs);

    // Read through the function given in SetUp, so the next receipt already names the live
    // program. Being a removal, it also switches the timer to the other wait.
    archive = true;
    remove(1000, 1100);
    handle(publish(), false);
    EXPECT_EQ(receipts->receipt()->headline, "Removed 4.0 s from the live program");
    EXPECT_EQ(receipts->dismissTimer().interval(), EditReceipts::otherDismissMs);
}

TEST_F(EditReceiptFlowTest, theWaitClearsOnlyTheReceiptItWasFor) {
    // One millisecond for both kinds, so that the wait can run out within the test.
    receipts->setDismissDurations(1, 1);
    receipts->showReceipt(false, "Removed 4.0 s", std::nullopt, std::nullopt, 20);
    const Uuid first = receipts->receipt()->id;
    receipts->showReceipt(true, "Restored 4.0 s", std::nullopt, std::nullopt, 24);
    const Uuid second = receipts->receipt()->id;
    EXPECT_NE(first, second);
    // The first receipt's wait, had it fired, leaves the newer one.
    receipts->dismissIfCurrent(first);
    ASSERT_TRUE(receipts->receipt());
    EXPECT_EQ(receipts->receipt()->id, second);
    // Runs the event loop until the timer has cleared the second receipt, giving up after 5 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !receipts->receipt(); }, 5000));

    // A new series clears the receipt and the accepted total.
    receipts->setDismissDurations(EditReceipts::restoreDismissMs, EditReceipts::otherDismissMs);
    receipts->showReceipt(false, "Removed 4.0 s", std::nullopt, std::nullopt, 20);
    receipts->seriesChanged(Uuid::random());
    EXPECT_FALSE(receipts->receipt());
    // Empty, not 0: no total has been accepted for the new series yet.
    EXPECT_FALSE(receipts->acceptedRemovedFrames());
    EXPECT_FALSE(receipts->dismissTimer().isActive());
}

}  // namespace
}  // namespace velmorant
