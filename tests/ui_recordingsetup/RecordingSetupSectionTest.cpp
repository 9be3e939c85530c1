/*
 * Runs the recording setup section against a fake app state, with its drive listing, mount events
 * and folder chooser replaced by the fixture's lambdas. `environment()` supplies those, and
 * `shown()` builds the section and waits until a first drive list is applied. The tests then act
 * through the widgets or change the model, and read back settings, labels and enabled states.
 * Listing happens on a worker thread, so the tests keep running the event loop until a result has
 * arrived. `record()` and `holdSeconds()` put the model into the state of a running recording.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include "SetupDrives.h"
#include "ViewTestSupport.h"
#include "settings/AppSettings.h"
#include "support/TestSupport.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/recordings/RecordingCautionText.h"
#include "ui/recordings/RecordingDestination.h"
#include "ui/recordings/RecordingDriveMenu.h"
#include "ui/recordingsetup/RecordingEstimateHeadline.h"
#include "ui/recordingsetup/RecordingSetupSection.h"

namespace velmorant {
namespace {

using Section = RecordingSetupSection;
using test::bootDrive;
using test::mediaDrive;

/// Mount events that the test sends itself.
class FakeVolumeEvents : public VolumeEvents {
public:
    // The callback goes into the fixture's own vector, held by reference, so the fixture must
    // outlive the watch.
    explicit FakeVolumeEvents(Changed changed, std::vector<Changed>& live) : live_(live) { live_.push_back(changed); }
    // Empties the whole vector rather than one entry, which fits a single watch at a time. An
    // empty vector is how a test sees that the watch has ended.
    ~FakeVolumeEvents() override { live_.clear(); }

private:
    std::vector<Changed>& live_;
};

struct SectionFixture : testing::Test {
    test::FakeAppState model;
    // Guards `listed`, which the lister copies on a worker thread while a test may replace it.
    // `listings` is atomic instead, as it is raised before the lock is taken.
    std::mutex mutex;
    std::vector<RecordingDrive> listed{bootDrive(), mediaDrive()};
    std::atomic<int> listings = 0;
    std::vector<VolumeEvents::Changed> events;
    std::vector<std::filesystem::path> askedFrom;
    // What the chooser returns; left empty it stands for a cancelled dialog.
    std::optional<std::filesystem::path> answer;

    // Listings still under way read this fixture: they end before it goes.
    ~SectionFixture() override { QThreadPool::globalInstance()->waitForDone(); }

    // The lambdas capture the fixture itself, so a section or listing that uses them must end
    // before it does.
    Section::Environment environment() {
        Section::Environment e;
        e.drives.lister = [this] {
            ++listings;
            std::lock_guard lock(mutex);
            return listed;
        };
        e.drives.volumeEvents = [this](VolumeEvents::Changed changed) -> std::unique_ptr<VolumeEvents> {
            return std::make_unique<FakeVolumeEvents>(std::move(changed), events);
        };
        e.chooseFolder = [this](const std::filesystem::path& from) {
            askedFrom.push_back(from);
            return answer;
        };
        return e;
    }
    std::unique_ptr<Section> shown() {
        auto section = std::make_unique<Section>(*model, "Recording", std::nullopt, nullptr, environment());
        section->show();
        // EXPECT rather than ASSERT, since a fatal gtest check needs a function that returns void.
        // The predicate runs the event loop on each try, because the list is applied on the main
        // thread.
        EXPECT_TRUE(test::waitFor([&] {
            QApplication::processEvents();
            return section->driveLoader().applied() >= 1;
        }));
        return section;
    }
    // Changes a copy of the current status and sets it back, so a format that a test put into the
    // engine earlier survives the switch to recording.
    void record(bool on) {
        EngineStatus engine = model->engine();
        engine.captureState = on ? CaptureState::capturing() : CaptureState::idle();
        model->engine.set(engine);
    }
    void holdSeconds(double seconds) {
        ClocksSnapshot clocks = model->clocks.snapshot();
        clocks.bufferHeldSeconds = seconds;
        model->clocks.apply(clocks);
    }
    std::vector<QString> items(QComboBox* combo) {
        std::vector<QString> texts;
        for (int i = 0; i < combo->count(); ++i) texts.push_back(combo->itemText(i));
        return texts;
    }
};

TEST_F(SectionFixture, AMountEventReloadsAtOnceAndHidingStopsLoading) {
    auto section = shown();
    EXPECT_EQ(section->drives().size(), 2u);
    ASSERT_EQ(events.size(), 1u);
    // A drive is unmounted: the list follows without waiting for the next poll.
    {
        // The lock ends with this block, before the event is sent: the lister takes the same
        // mutex.
        std::lock_guard lock(mutex);
        listed = {bootDrive()};
    }
    // The event comes from a thread other than the main one, through a copy of the callback. After
    // `join()` the callback has returned, but the new list may still be on its way, hence the
    // wait.
    std::thread([callback = events.front()] { callback(); }).join();
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return section->drives().size() == 1;
    }));
    // A burst of events lists again, and settles on the last list.
    {
        std::lock_guard lock(mutex);
        listed = {bootDrive(), mediaDrive()};
    }
    for (int i = 0; i < 20; ++i) events.front()();
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        // Equal counters mean that no listing is outstanding, so the size checked next is the
        // final one. How many listings twenty events cause is left open.
        return section->driveLoader().applied() == section->driveLoader().started();
    }));
    EXPECT_EQ(section->drives().size(), 2u);

    section->hide();
    EXPECT_FALSE(section->driveLoader().isRunning());
    EXPECT_TRUE(events.empty());  // the watch has ended
    const uint64_t started = section->driveLoader().started();
    QApplication::processEvents();
    EXPECT_EQ(section->driveLoader().started(), started);
    section->show();
    EXPECT_TRUE(section->driveLoader().isRunning());
    // Read straight after `show()`, with no events run in between: showing must itself start
    // exactly one listing.
    EXPECT_EQ(section->driveLoader().started(), started + 1);
}

TEST_F(SectionFixture, DrivesAreListedOffTheMainThread) {
    std::mutex gate;
    std::condition_variable released;
    bool release = false;
    // Starts as true so that the check at the end passes only if the lister really ran and stored
    // false.
    std::atomic<bool> listedOnMain = true;
    Section::Environment e = environment();
    e.drives.lister = [&] {
        listedOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        std::unique_lock lock(gate);
        // Waiting with a predicate covers both a spurious wake-up and a release set before the
        // worker gets here.
        released.wait(lock, [&] { return release; });
        return std::vector<RecordingDrive>{mediaDrive()};
    };
    // Built by hand because `shown()` waits for a first list, which cannot come while the gate is
    // closed.
    Section section(*model, "Recording", std::nullopt, nullptr, e);
    section.show();
    // While the listing blocks, the main thread runs what is posted to it.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return ran;
    }));
    EXPECT_TRUE(section.drives().empty());
    {
        std::lock_guard lock(gate);
        release = true;
    }
    released.notify_all();
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return section.drives().size() == 1;
    }));
    EXPECT_FALSE(listedOnMain);
    // The lister holds `gate`, `released` and `release` by reference. They go at the end of this
    // test, before the fixture's destructor waits for the pool, so the wait is needed here as
    // well.
    QThreadPool::globalInstance()->waitForDone();
}

TEST_F(SectionFixture, RecordToChoosesADriveOrAnotherFolder) {
    model->settings().recordingRootURL.set(std::filesystem::path("/media/show/Media SSD") /
                                           AppSettings::defaultRecordingRoot().filename());
    auto section = shown();
    QComboBox* root = section->rootPicker();
    ASSERT_EQ(root->count(), 4);
    EXPECT_EQ(root->currentIndex(), 1);

    // The start-up drive: the standard folder.
    Q_EMIT root->activated(0);
    EXPECT_EQ(model->settings().recordingRootURL(), AppSettings::defaultRecordingRoot());
    // Emitting `activated` does not move a combo box's index by itself; the 0 shows that the
    // section brought the picker in line with the setting.
    EXPECT_EQ(root->currentIndex(), 0);

    // The media drive went between drawing and choosing: nothing changes.
    ASSERT_EQ(section->shown().rootItems[1].url, mediaDrive().url);
    // Drop it from the section's own list without redrawing the picker.
    const_cast<std::vector<RecordingDrive>&>(section->drives()).pop_back();
    Q_EMIT root->activated(1);
    EXPECT_EQ(model->settings().recordingRootURL(), AppSettings::defaultRecordingRoot());
    EXPECT_EQ(root->currentIndex(), 0);

    // Other Folder…: the chooser opens on the next turn of the event loop; cancelling keeps
    // the folder, and the picker never shows "Other Folder…" itself.
    const int other = root->count() - 1;
    Q_EMIT root->activated(other);
    // Still empty right after the signal: the chooser must not open from within the picker's
    // handler.
    EXPECT_TRUE(askedFrom.empty());
    EXPECT_EQ(root->currentIndex(), 0);
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return !askedFrom.empty();
    }));
    EXPECT_EQ(askedFrom.front(), AppSettings::defaultRecordingRoot());
    EXPECT_EQ(model->settings().recordingRootURL(), AppSettings::defaultRecordingRoot());
    EXPECT_EQ(root->currentIndex(), 0);

    answer = "/srv/show/Recordings";
    // The count is read afresh, as "Other Folder…" is found by being the last entry and not by a
    // fixed index.
    Q_EMIT root->activated(root->count() - 1);
    ASSERT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return askedFrom.size() == 2;
    }));
    EXPECT_EQ(model->settings().recordingRootURL(), "/srv/show/Recordings");
    // A folder outside the listed drives shows under its last path component, with the full path
    // in the label's tooltip.
    EXPECT_EQ(root->currentText(), "Recordings");
    EXPECT_EQ(section->folderLabel()->toolTip(), "/srv/show/Recordings");
}

// The sizes are those of the next recording: the switcher's output format once one is set (input 1
// records through the switcher here, as inputs start in Preview), while a recording runs its own.
TEST_F(SectionFixture, SizesFollowTheOutputFormatSetForTheNextRecording) {
    AppSettings& s = model->settings();
    s.inputsStartInPreview.set(true);
    EngineStatus engine = model->engine();
    CaptureFormat recorded = s.mockFormat();
    // The rate is given as a frame's duration, 1001/60000 s; 60000 / 1001 = 59.94 frames a second,
    // the figure in the label.
    recorded.width = 1920, recorded.height = 1080, recorded.frameRate = FrameRate(1001, 60000);
    engine.format = recorded;
    model->engine.set(engine);
    auto section = shown();
    EXPECT_TRUE(section->sizesLabel()->text().startsWith("Sizes at 1080p59.94. ")) << section->sizesLabel()->text().toStdString();

    CaptureFormat chosen = recorded;
    chosen.width = 1280, chosen.height = 720;
    s.switcherOutputFormat.set(chosen);
    EXPECT_TRUE(section->sizesLabel()->text().startsWith("Sizes at 720p59.94. ")) << section->sizesLabel()->text().toStdString();

    // Input 1 alone, straight from its device: the output format does not apply.
    s.inputsStartInPreview.set(false);
    EXPECT_TRUE(section->sizesLabel()->text().startsWith("Sizes at 1080p59.94. "));
    s.inputsStartInPreview.set(true);
    // With inputs back in Preview the 720p output format would apply again; the running recording
    // is what holds the label at 1080p.
    record(true);
    EXPECT_TRUE(section->sizesLabel()->text().startsWith("Sizes at 1080p59.94. ")) << "the running recording's own";
}

TEST_F(SectionFixture, WhileRecordingTheControlsAreLockedButKeepWholeShowWorks) {
    auto section = shown();
    record(true);
    const QString stop = "Stop recording to change where and how Velmorant Vazaro records.";
    for (QWidget* control : std::initializer_list<QWidget*>{section->rootPicker(), section->codecPicker(),
                                                            section->bufferPicker(), section->programToggle()}) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_EQ(control->toolTip(), stop);
    }
    // Visibility is asked relative to the section, so the answer does not depend on the window
    // being on screen.
    EXPECT_TRUE(section->stopLabel()->isVisibleTo(section.get()));
    EXPECT_EQ(section->stopLabel()->text(), stop);
    EXPECT_TRUE(section->wholeShowToggle()->isEnabled());
    // Nothing held beyond the buffer: on and off at once.
    section->wholeShowToggle()->click();
    EXPECT_TRUE(model->settings().keepWholeRecording());
    section->wholeShowToggle()->click();
    EXPECT_FALSE(model->settings().keepWholeRecording());
    EXPECT_EQ(section->wholeShowConfirmation(), nullptr);

    // The drive menu of the recordings pane is locked the same way.
    RecordingDriveMenu menu(model->settings(), "Change Drive\u2026");
    menu.setDrives(section->drives(), model->settings().recordingRootURL(), true);
    EXPECT_FALSE(menu.isEnabled());
    EXPECT_EQ(menu.toolTip(), stop);
}

TEST_F(SectionFixture, TurningKeepWholeShowOffWhileRecordingAsksFirst) {
    // Not recording: off at once, no question.
    model->settings().keepWholeRecording.set(true);
    auto section = shown();
    section->wholeShowToggle()->click();
    EXPECT_FALSE(model->settings().keepWholeRecording());
    EXPECT_EQ(section->wholeShowConfirmation(), nullptr);

    model->settings().keepWholeRecording.set(true);
    model->settings().bufferDurationSeconds.set(1800);
    record(true);
    // 72 min held less the 1800 s (30 min) buffer leaves 42 min to delete, the figure in both the
    // question and its button.
    holdSeconds(72 * 60);
    section->wholeShowToggle()->click();
    QMessageBox* question = section->wholeShowConfirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), "Delete the first 42 min of this recording?");
    EXPECT_EQ(section->wholeShowDeleteButton()->text(), "Delete 42 min");
    // The escape button is what the Esc key triggers in a QMessageBox, so dismissing the question
    // that way keeps the footage.
    ASSERT_NE(question->escapeButton(), nullptr);
    EXPECT_EQ(question->escapeButton()->text(), "Keep the Whole Show");
    EXPECT_TRUE(model->settings().keepWholeRecording());
    // The click alone would have unchecked the toggle; it must show the unchanged setting until
    // the question is answered.
    EXPECT_TRUE(section->wholeShowToggle()->isChecked());

    // More footage held while the question shows: it names what would now go.
    holdSeconds(75 * 60);
    // 75 - 30 = 45: the open question's text is updated in place, not asked anew.
    EXPECT_EQ(question->text(), "Delete the first 45 min of this recording?");
    EXPECT_EQ(section->wholeShowDeleteButton()->text(), "Delete 45 min");

    // Keep: nothing changes.
    question->escapeButton()->click();
    EXPECT_EQ(section->wholeShowConfirmation(), nullptr);
    EXPECT_TRUE(model->settings().keepWholeRecording());
    EXPECT_TRUE(section->wholeShowToggle()->isChecked());

    // Delete: off.
    section->wholeShowToggle()->click();
    ASSERT_NE(section->wholeShowConfirmation(), nullptr);
    section->wholeShowDeleteButton()->click();
    EXPECT_FALSE(model->settings().keepWholeRecording());
    EXPECT_FALSE(section->wholeShowToggle()->isChecked());
}

TEST_F(SectionFixture, BufferPickerWritesThroughTheModelAndCodecPickerTheSetting) {
    model->settings().programDelaySeconds.set(30);
    // 2700 s is 45 min, which is not among the standard lengths, so the picker gains a ninth entry
    // for it. Choosing 3600 s later drops that entry and leaves eight.
    model->settings().bufferDurationSeconds.set(2700);
    auto section = shown();
    QComboBox* buffer = section->bufferPicker();
    ASSERT_EQ(buffer->count(), 9);
    EXPECT_EQ(buffer->currentText(), "Custom (45 min)");
    auto* items = qobject_cast<QStandardItemModel*>(buffer->model());
    ASSERT_NE(items, nullptr);
    // With the 30 s program delay set, the first entry is listed but cannot be chosen, while a
    // later one can.
    EXPECT_FALSE(items->item(0)->isEnabled());
    EXPECT_TRUE(items->item(4)->isEnabled());
    Q_EMIT buffer->activated(7);
    EXPECT_EQ(model->settings().bufferDurationSeconds(), 3600);
    EXPECT_EQ(buffer->count(), 8);
    EXPECT_EQ(buffer->currentText(), "1 h");

    QComboBox* codec = section->codecPicker();
    ASSERT_EQ(codec->count(), 6);
    EXPECT_TRUE(codec->itemText(1).startsWith("ProRes 422 \u2014 ")) << codec->itemText(1).toStdString();
    EXPECT_TRUE(codec->itemText(1).endsWith(" per hour"));
    Q_EMIT codec->activated(5);
    EXPECT_EQ(model->settings().codec(), RecordingCodec::h264Intra);
    EXPECT_EQ(codec->currentIndex(), 5);
}

}  // namespace
}  // namespace velmorant
