// The Stream pane offscreen over a real model with fake engine services: the status rows and
// their actions, the key field's triggers typed with QTest, the destination and key sections as
// the service changes, the video and behaviour controls, the last test, the hidden pane, the
// delete confirmation and the extra destinations.
#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "StreamTestSupport.h"
#include "ViewTestSupport.h"
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/support/FakeServices.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"
#include "support/TestSupport.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"
#include "ui/streamsetup/model/StreamFormModel.h"
#include "ui/streamsetup/model/StreamFormRules.h"
#include "ui/streamsetup/StreamSetupForm.h"
#include "ui/streamsetup/StreamStatusViews.h"

namespace velmorant {
namespace {

/// Counts writes in order with the model's alerts.
class RecordingStore final : public CredentialStore {
public:
    // Keeps a reference only, so the vector has to outlive the store's last write.
    explicit RecordingStore(std::vector<std::string>& events) : events_(events) {}
    void store(const std::string& secret, const std::string& account) override {
        // Logged before the write is passed on, in the same list the fixture uses for alerts, so a
        // test can compare which came first.
        events_.push_back("store");
        ++stores;
        inner.store(secret, account);
    }
    // Reads and removals are passed through without being counted.
    SecretLookup secret(const std::string& account) const override { return inner.secret(account); }
    void remove(const std::string& account) override { inner.remove(account); }
    // Public so that a test can seed or inspect keys directly, without raising the count or adding
    // an event.
    InMemoryCredentialStore inner;
    int stores = 0;

private:
    std::vector<std::string>& events_;
};

using test::streamPreset;

class StreamSetupFormTest : public ::testing::Test {
protected:
    // The order matters: services, presets and selection are in place before the form is built,
    // and the secret fetch is replaced before load() asks for the key.
    void SetUp() override {
        services = test::plugStreamServices(*state, store, folder.path());
        // The last argument is the credential account. The two presets use different ones, so a
        // key stored under the wrong preset shows up.
        youtube = streamPreset("YouTube", StreamDestinationKind::youtube, StreamFormRules::youTubeIngestURL(), "key-yt");
        rtmp = streamPreset("Venue", StreamDestinationKind::customRTMP, "rtmp://127.0.0.1/live", "key-venue");
        state->streamPresets.set({youtube, rtmp});
        state->settings().selectedStreamPresetID.set(youtube.id);
        // Only a list with something in it is logged, so clearing the alerts leaves no event. The
        // connection is kept in a member to last as long as the test.
        alertWatch = state->alertsModel.alerts.connect([this](const auto& alerts) {
            if (!alerts.empty()) events.push_back("alert");
        });
        form = std::make_unique<StreamSetupForm>(*state);
        // Answers at once, on the main thread: these tests are not about the background read.
        form->model().setSecretFetch([this](std::shared_ptr<CredentialStore>, std::string account,
                                            std::function<void(SecretLookup)> done) {
            // The flag is looked up when the read happens, so a test can make reads fail and then
            // work again. The key comes from the inner store directly.
            done(failsReads ? SecretLookup::failed("the secret store is locked") : store->inner.secret(account));
        });
        // Loads again through the fetch just installed, so the draft and its key are there when
        // SetUp returns.
        form->model().load();
        form->resize(460, 900);
        // isVisible() is true only when the parents are shown as well, so the visibility checks
        // need the form on screen, even an offscreen one.
        form->show();
    }

    // Starts from the current status and changes two fields, so a hasKey set earlier in a test
    // survives.
    void setStream(StreamState streamState, bool configured = true) {
        StreamStatus status = state->stream();
        status.state = std::move(streamState);
        status.isConfigured = configured;
        state->stream.set(status);
    }
    // Sends the event straight to the widget, so the result does not depend on the window system
    // moving focus. The widget keeps its real focus and can be typed into again.
    void focusOut(QWidget* widget) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(widget, &out);
    }
    // Adds to what the field already holds; nothing is cleared first. Typing X after a stored key
    // therefore gives that key with an X at its end.
    void type(const QString& text) {
        form->keyField()->setFocus();
        QTest::keyClicks(form->keyField(), text);
    }

    test::TemporaryFolder folder;
    test::FakeAppState state;
    std::vector<std::string> events;
    std::shared_ptr<FakeServices> services;
    std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>(events);
    StreamPreset youtube, rtmp;
    Connection alertWatch;
    // Declared after state, so it is destroyed first, while the model it refers to still exists.
    std::unique_ptr<StreamSetupForm> form;
    bool failsReads = false;
};

TEST_F(StreamSetupFormTest, StatusRowsOfferTheFittingActionAndGoLiveCommitsTheKeyFirst) {
    setStream(StreamState::offline(), false);
    // The same view is kept through the changes of state below; it updates in place.
    StreamStatusRowsView* rows = form->statusRows();
    EXPECT_EQ(rows->word()->text(), "Not configured");
    EXPECT_EQ(form->headerWord()->text(), "Not configured");
    EXPECT_EQ(rows->mainButton()->text(), "Set Up Stream");
    EXPECT_TRUE(rows->hint()->isVisible());

    setStream(StreamState::offline(), true);
    EXPECT_EQ(rows->mainButton()->text(), "Go Live");
    EXPECT_EQ(rows->mainButton()->toolTip(), "Go Live (Ctrl+Shift+G). Shows what viewers will see before the stream starts.");
    type("typed-key-0123456789");
    // Drops whatever was logged so far, so that the list holds only what the click causes.
    events.clear();
    // Refused (nothing records), but the key typed was stored first.
    QTest::mouseClick(rows->mainButton(), Qt::LeftButton);
    // The whole list is compared, so a second store or a second alert would fail here just as a
    // wrong order would.
    EXPECT_EQ(events, (std::vector<std::string>{"store", "alert"}));
    EXPECT_FALSE(state->streamsModel.isGoLiveSheetPresented());

    // An empty reason still has to give a visible failure row, with nothing after the colon.
    setStream(StreamState::failed(""));
    EXPECT_FALSE(rows->mainButton()->isVisible());
    EXPECT_TRUE(rows->reconnectButton()->isVisible());
    EXPECT_EQ(rows->failure()->text(), "Connection lost: ");
    EXPECT_TRUE(rows->failure()->isVisible());
    EXPECT_EQ(rows->failureIcon()->property("symbolName").toString(), "exclamationmark.octagon.fill");
    setStream(StreamState::failed("<b>503</b> from the server"));
    EXPECT_EQ(rows->failure()->text(), "Connection lost: <b>503</b> from the server");
    // A QLabel left on its automatic format would draw the tags as bold type, while text() would
    // return the same string. The format therefore needs its own check.
    EXPECT_EQ(rows->failure()->textFormat(), Qt::PlainText) << "the server's words are shown as they came";
    services->clearCalls();
    QTest::mouseClick(rows->reconnectButton(), Qt::LeftButton);
    EXPECT_EQ(services->count("reconnectStream"), 1u);

    setStream(StreamState::live(Date()));
    Clocks& clocks = state->clocks;
    ClocksSnapshot snapshot = clocks.snapshot();
    // 3725.4 s is 3600 + 120 + 5.4, shown as 1:02:05: the fraction is dropped, and minutes and
    // seconds are padded to two digits.
    snapshot.streamElapsedSeconds = 3725.4;
    clocks.apply(snapshot);
    EXPECT_EQ(rows->word()->text(), "Live 1:02:05");
    EXPECT_EQ(rows->mainButton()->text(), "End Stream");
    form->setActive(false);
    // An inactive pane shows the state without the running time.
    EXPECT_EQ(rows->word()->text(), "Live");
}

TEST_F(StreamSetupFormTest, ReturnStoresOnceAndThePauseAfterwardsFindsNothingNew) {
    setStream(StreamState::offline(), true);
    type("abcdefghijklmnop1");
    // Typing starts a pause timer of 600 ms that stores the key when it runs out. The test fires
    // it by hand instead of waiting.
    EXPECT_TRUE(form->keyPauseTimer()->isActive());
    EXPECT_EQ(form->keyPauseTimer()->interval(), 600);
    QTest::keyClick(form->keyField(), Qt::Key_Return);
    EXPECT_EQ(store->stores, 1);
    // True means a pause was still pending after Return. It runs, finds the text equal to the
    // stored key and writes nothing, so the count stays at 1.
    EXPECT_TRUE(form->firePendingKeyPause());
    EXPECT_EQ(store->stores, 1);

    // Live: leaving the field and pausing store nothing; Return does.
    setStream(StreamState::live(Date()));
    EXPECT_TRUE(form->liveCaption()->isVisible());
    EXPECT_EQ(form->liveCaption()->text(), "Key changes apply to the next stream. Press Return to save a new key.");
    // Makes the field differ from the stored key; otherwise the two triggers below would have
    // nothing to store and would prove nothing.
    type("X");
    focusOut(form->keyField());
    form->firePendingKeyPause();
    EXPECT_EQ(store->stores, 1);
    QTest::keyClick(form->keyField(), Qt::Key_Return);
    EXPECT_EQ(store->stores, 2);
    // One store under the selected preset's account, with the added letter: the edit made while
    // live was kept in the field until Return.
    EXPECT_EQ(store->inner.secret("key-yt").secret(), "abcdefghijklmnop1X");

    // Failed: leaving the field stores, and there is no caption.
    setStream(StreamState::failed("x"));
    EXPECT_FALSE(form->liveCaption()->isVisible());
    // A new letter before each trigger gives it something to store, so the count rises by exactly
    // one each time.
    type("Y");
    focusOut(form->keyField());
    EXPECT_EQ(store->stores, 3);
    // The pause alone stores too.
    type("Z");
    EXPECT_TRUE(form->firePendingKeyPause());
    EXPECT_EQ(store->stores, 4);
}

TEST_F(StreamSetupFormTest, TheKeySectionFollowsTheServiceAndRevealKeepsTextAndFocus) {
    // Goes into the inner store, past the counter, and reaches the field only through the load()
    // below.
    store->inner.store("yt-key-abcdefghijk", "key-yt");
    form->model().load();
    EXPECT_EQ(form->keyHeader()->text(), "Stream Key");
    EXPECT_EQ(form->keyTitle()->text(), "Stream key");
    EXPECT_TRUE(form->youTubeFooter()->isVisible());
    EXPECT_EQ(form->storageCaption()->text(), "Keys are kept in the secret store, never in preset files or logs.");
    // The label follows the stream status's hasKey, not the field. The key is already in the field
    // here, but the status has not reported one yet.
    EXPECT_EQ(form->keyStatus()->text(), "Not saved");
    EXPECT_EQ(form->keyIcon()->property("symbolName").toString(), "lock.open");
    // The symbol's name is only a property; this makes sure that a picture was drawn for it.
    EXPECT_FALSE(form->keyIcon()->pixmap().isNull());
    EXPECT_EQ(form->keyField()->text(), "yt-key-abcdefghijk");
    EXPECT_EQ(form->keyField()->echoMode(), QLineEdit::Password);

    form->keyField()->setFocus();
    // Revealing switches the echo mode of the same field, so the text is untouched.
    QTest::mouseClick(form->revealButton(), Qt::LeftButton);
    EXPECT_EQ(form->keyField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(form->keyField()->text(), "yt-key-abcdefghijk");
    EXPECT_EQ(form->revealButton()->toolTip(), "Hide Stream Key");
    // The button's name for a screen reader has to change together with its tooltip.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->revealButton())->text(QAccessible::Name), "Hide Stream Key");

    // Entry 2 is the SRT service, as the passphrase wording below shows. The signal is emitted by
    // hand because setting the index does not count as a user's choice.
    form->servicePicker()->setCurrentIndex(2);
    Q_EMIT form->servicePicker()->activated(2);
    EXPECT_EQ(form->keyHeader()->text(), "Passphrase");
    EXPECT_EQ(form->keyTitle()->text(), "Passphrase");
    EXPECT_EQ(form->keyField()->placeholderText(), "Optional");
    // The key was revealed before the service changed, and the field stays revealed: the button
    // still offers to hide, now with the new noun.
    EXPECT_EQ(form->revealButton()->toolTip(), "Hide Passphrase");
    EXPECT_FALSE(form->youTubeFooter()->isVisible());
    // The YouTube key is not carried over as a passphrase; the field starts empty.
    EXPECT_EQ(form->keyField()->text(), "");
    EXPECT_EQ(form->keyStatus()->text(), "None: sent unencrypted");
    EXPECT_EQ(form->storageCaption()->text(),
              "The receiver must use the same passphrase. It is kept in the secret store, never in preset files or logs.");
    EXPECT_EQ(form->serverTitle()->text(), "Receiver");
    // The scheme alone is filled in as a start. It is not yet a valid address, so the problem line
    // shows and saving is blocked.
    EXPECT_EQ(form->serverField()->text(), "srt://");
    EXPECT_TRUE(form->serverProblem()->isVisible());
    EXPECT_EQ(form->serverProblem()->text(), "Enter srt://host:port.");
    EXPECT_FALSE(form->saveButton()->isEnabled());
    EXPECT_EQ(form->saveButton()->toolTip(), "Save Changes. Enter a valid server URL first.");

    // SRT wants a passphrase of at least 10 characters: nine bring up the warning, and the tenth,
    // typed next, removes it.
    type("123456789");
    EXPECT_TRUE(form->lengthWarning()->isVisible());
    type("0");
    EXPECT_FALSE(form->lengthWarning()->isVisible());

    StreamStatus status = state->stream();
    // Only this flag changes, and the label and lock follow it although the typed passphrase was
    // never stored.
    status.hasKey = true;
    state->stream.set(status);
    EXPECT_EQ(form->keyStatus()->text(), "Saved in the secret store");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->keyStatus())->text(QAccessible::Name), "Saved in the secret store");
    EXPECT_EQ(form->keyIcon()->property("symbolName").toString(), "lock.fill");
    EXPECT_TRUE(form->keyIcon()->isVisible());
}

TEST_F(StreamSetupFormTest, AKeyThatCannotBeReadIsToldUnderItsEmptyFieldUntilATypedKeyIsSaved) {
    // The key exists and the status says so; only the read fails. That is a different case from
    // having no key.
    store->inner.store("venue-key-abcdefgh", "key-venue");
    StreamStatus status = state->stream();
    status.hasKey = true;
    state->stream.set(status);
    failsReads = true;
    // Choosing the preset makes the model read its key, so the failure has to be switched on
    // before this.
    form->model().select(rtmp.id);
    // The field stays empty and the reason stands below it, so the failure is not taken for a
    // missing key.
    EXPECT_EQ(form->keyField()->text(), "");
    ASSERT_TRUE(form->keyReadFailure()->isVisible());
    EXPECT_EQ(form->keyReadFailure()->text(), "The saved stream key could not be read (the secret store is locked). It "
                                              "stays as it is unless you enter a new one.");
    // The failed read wins over hasKey, which is still true.
    EXPECT_EQ(form->keyStatus()->text(), "Could not be read");

    failsReads = false;
    type("venue-key-typed-123");
    // Typing alone does not take the message away, because the stored key is still the old one.
    // Saving does, as the next lines show.
    EXPECT_TRUE(form->keyReadFailure()->isVisible());
    QTest::keyClick(form->keyField(), Qt::Key_Return);
    EXPECT_EQ(store->inner.secret("key-venue").secret(), "venue-key-typed-123");
    EXPECT_FALSE(form->keyReadFailure()->isVisible());
    EXPECT_EQ(form->keyStatus()->text(), "Saved in the secret store");
}

TEST_F(StreamSetupFormTest, SaveChangesIsTheProminentButtonAndLooksPlainWhileItCannotSave) {
    // The selected preset is named YouTube, so this makes the draft differ while its address stays
    // valid, and both are needed for an enabled button.
    form->model().editDraft([](StreamPreset& p) { p.name = "Venue"; });
    ASSERT_TRUE(form->saveButton()->isEnabled()) << form->saveButton()->toolTip().toStdString();
    // Taken from the button's own palette, so the comparison holds whatever accent colour the
    // platform has.
    const QColor accent = form->saveButton()->palette().color(QPalette::Highlight);
    // Compares the face as drawn, with a tolerance of 12, not just the palette entry.
    EXPECT_TRUE(test::near(test::buttonFace(*form->saveButton()), accent, 12));
    // A host without a path fails the address check, which disables the button although the draft
    // has changes.
    form->model().editDraft([](StreamPreset& p) { p.serverURL = "rtmp://h"; });
    ASSERT_FALSE(form->saveButton()->isEnabled());
    EXPECT_FALSE(test::near(test::buttonFace(*form->saveButton()), accent, 12)) << "a disabled face does not invite a click";
}

TEST_F(StreamSetupFormTest, TheServerFieldRewritesAPastedSRTAddressAndTheYouTubeGroupStaysOpenWhileInvalid) {
    EXPECT_FALSE(form->serverBox()->isVisible());  // the default ingest address: closed
    form->model().editDraft([](StreamPreset& p) { p.serverURL = "rtmp://h"; });
    EXPECT_TRUE(form->serverBox()->isVisible());
    // While the address is invalid the group cannot be folded, since that would hide the field and
    // its message.
    EXPECT_FALSE(form->serverDisclosure()->isEnabled());
    EXPECT_EQ(form->serverProblem()->text(), "Enter a valid rtmp:// or rtmps:// URL.");

    form->model().setDestination(StreamDestinationKind::srt);
    form->serverField()->clear();
    form->serverField()->setFocus();
    // Typed a letter at a time, the query is cut off as it grows. It never gets a value, so the
    // stream ID stays empty.
    QTest::keyClicks(form->serverField(), "srt://host:9000?streamid");
    EXPECT_EQ(form->serverField()->text(), "srt://host:9000");
    EXPECT_EQ(form->streamIDField()->text(), "");
    // A whole address pasted at once.
    const QString pasted = "srt://host:9000?streamid=abc&latency=250";
    form->serverField()->setText(pasted);
    // setText emits textChanged but not textEdited, so the signal a paste would cause is sent by
    // hand.
    Q_EMIT form->serverField()->textEdited(pasted);
    EXPECT_EQ(form->serverField()->text(), "srt://host:9000");
    // The query is split up: its streamid goes to the stream ID field, and its latency of 250
    // appears in the picker as the 200 ms choice.
    EXPECT_EQ(form->streamIDField()->text(), "abc");
    EXPECT_EQ(form->latencyPicker()->currentText(), "200 ms");

    // Listener: the port field and its status line.
    SRTInputSetting input;
    input.name = "Stage cam";
    // Takes port 9001 for an input, to make the conflict tested further down.
    input.mode = SRTReceiverMode::listener(9001);
    state->settings().srtInputs.set({input});
    QTest::mouseClick(form->listenerChoice(), Qt::LeftButton);
    // The port is optional and is filled in by choosing the listener. The check comes before the
    // value is read.
    ASSERT_TRUE(form->model().draft()->srtListenPort);
    // Compared with the state's own answer, not a fixed number, because the port offered depends
    // on which ones are taken.
    EXPECT_EQ(*form->model().draft()->srtListenPort, *state->nextFreeSRTPort());
    form->portField()->clear();
    QTest::keyClicks(form->portField(), "9001");
    EXPECT_EQ(form->portStatus()->text(), "The SRT input Stage cam listens on port 9001 too: choose another.");
    EXPECT_TRUE(form->portStatusIcon()->isVisible()) << "a conflict carries the warning symbol";
    form->portField()->clear();
    QTest::keyClicks(form->portField(), "12a34567");
    // The letter is dropped and the digits stop at five: 12a34567 becomes 12345, which is inside
    // the port range.
    EXPECT_EQ(form->portField()->text(), "12345");
    EXPECT_FALSE(form->portStatusIcon()->isVisible()) << "the call line has no symbol";
    form->portField()->clear();
    QTest::keyClicks(form->portField(), "ab");
    // With no digits the field stays empty, and an empty port gets the range message and the
    // warning symbol.
    EXPECT_EQ(form->portField()->text(), "");
    EXPECT_EQ(form->portStatus()->text(), "Enter a port from 1 to 65535.");
    EXPECT_TRUE(form->portStatusIcon()->isVisible());
}

TEST_F(StreamSetupFormTest, VideoControlsWriteTheDraftAndBehaviourWritesTheSettingsAtOnce) {
    const int p1440 = form->resolutionPicker()->findText("1440p");
    form->resolutionPicker()->setCurrentIndex(p1440);
    // Choosing an entry writes both width and height, here 2560 by 1440; the draft is checked
    // without a save.
    Q_EMIT form->resolutionPicker()->activated(p1440);
    EXPECT_EQ(form->model().draft()->width, 2560);
    EXPECT_EQ(form->model().draft()->height, 1440);
    form->model().editDraft([](StreamPreset& p) { p.height = 576; });
    // 2560 by 576 matches no entry, so the picker shows no selection instead of a wrong one.
    EXPECT_EQ(form->resolutionPicker()->currentIndex(), -1);
    const int p720 = form->resolutionPicker()->findText("720p");
    form->resolutionPicker()->setCurrentIndex(p720);
    Q_EMIT form->resolutionPicker()->activated(p720);
    // Choosing from that state replaces the odd size as a whole, not just the height.
    EXPECT_EQ(form->model().draft()->width, 1280);
    EXPECT_EQ(form->model().draft()->height, 720);

    std::vector<std::string> rates;
    for (int i = 0; i < form->frameRatePicker()->count(); ++i) rates.push_back(form->frameRatePicker()->itemText(i).toStdString());
    // Compares the full list, so a missing, added or reordered rate fails.
    EXPECT_EQ(rates, (std::vector<std::string>{"23.98", "24", "25", "29.97", "30", "50", "59.94", "60"}));
    form->bitrateSlider()->setValue(25);
    // One slider step is 0.5 Mbps: 25 steps are 12.5 Mbps, stored as 12,500,000 bits a second.
    EXPECT_EQ(form->model().draft()->videoBitrate, 12'500'000);
    EXPECT_EQ(form->bitrateText()->text(), "12.5 Mbps");
    EXPECT_EQ(form->audioPicker()->itemText(1), "128 kbps");
    EXPECT_EQ(form->keyframePicker()->itemText(1), "2 s");
    EXPECT_EQ(form->hardwareToggle()->text(), "Hardware encoding (the video encoder)");
    EXPECT_TRUE(form->videoSaveButton()->isVisible());

    // The starting value is checked first, because the click below only flips it.
    ASSERT_TRUE(state->settings().confirmBeforeStopStream());
    form->askBeforeEndingToggle()->click();
    EXPECT_FALSE(state->settings().confirmBeforeStopStream());
    // Discarding the draft (selecting another preset) leaves the setting as written.
    form->model().select(rtmp.id);
    EXPECT_FALSE(state->settings().confirmBeforeStopStream());
    EXPECT_FALSE(form->askBeforeEndingToggle()->isChecked());
    // Selecting another preset has dropped the unsaved size and bitrate, while the behaviour
    // setting, written outside the draft, stays.
    EXPECT_FALSE(form->model().isDirty());
}

TEST_F(StreamSetupFormTest, LastTestShowsTheOutcomeNotJustTheWording) {
    EXPECT_EQ(form->lastTestText()->text(), "Not tested yet");
    EXPECT_EQ(form->lastTestSymbol(), "");
    // Starting a test returns a number that is handed back on finishing, which ties an outcome to
    // its run.
    const uint64_t first = state->streamsModel.beginStreamTest();
    EXPECT_EQ(form->lastTestText()->text(), "Testing…");
    EXPECT_TRUE(form->lastTestProgress()->isVisible());
    EXPECT_EQ(form->testButton()->text(), "Testing…");
    // The button is disabled while a test runs, so a second one cannot be started from here.
    EXPECT_FALSE(form->testButton()->isEnabled());
    state->streamsModel.finishStreamTest(first, "Connected and authorized.", true);
    EXPECT_EQ(form->lastTestSymbol(), "checkmark.circle.fill");
    EXPECT_FALSE(form->lastTestProgress()->isVisible());
    const uint64_t second = state->streamsModel.beginStreamTest();
    // A success worded quite differently from the first one; the symbol has to be the same,
    // because it comes from the flag and not from the text.
    state->streamsModel.finishStreamTest(second, "Port 9000 is free. Receivers call srt://10.0.0.2:9000", true);
    EXPECT_EQ(form->lastTestSymbol(), "checkmark.circle.fill");
    const uint64_t third = state->streamsModel.beginStreamTest();
    // The opposite case: the text begins like a success, but the flag says it failed.
    state->streamsModel.finishStreamTest(third, "Connected, then refused: bad key", false);
    EXPECT_EQ(form->lastTestSymbol(), "xmark.circle.fill");
    // A server's reply that looks like markup is shown as it came.
    const uint64_t fourth = state->streamsModel.beginStreamTest();
    state->streamsModel.finishStreamTest(fourth, "<h1>403 Forbidden</h1>", false);
    EXPECT_EQ(form->lastTestText()->text(), "<h1>403 Forbidden</h1>");
    EXPECT_EQ(form->lastTestText()->textFormat(), Qt::PlainText);

    // Through the button: the model learns the outcome from the test itself.
    store->inner.store("yt-key-abcdefghijk", "key-yt");
    form->model().load();
    ASSERT_TRUE(form->testButton()->isEnabled());
    QTest::mouseClick(form->testButton(), Qt::LeftButton);
    // The fake service holds on to the completion, and the test calls it itself to decide how the
    // run ends.
    ASSERT_TRUE(services->streamTestCompletion);
    // No value means success; a string is the reason for a failure.
    services->streamTestCompletion(std::nullopt);
    // The outcome reaches the model through queued work, so that is run before the result is read.
    state.drain();
    EXPECT_TRUE(state->streamsModel.streamTestSucceeded());
    EXPECT_EQ(form->lastTestSymbol(), "checkmark.circle.fill");
    QTest::mouseClick(form->testButton(), Qt::LeftButton);
    // The second click has handed over a new completion, which is the one called here.
    services->streamTestCompletion(std::string("Server rejected the stream: bad key"));
    state.drain();
    EXPECT_FALSE(state->streamsModel.streamTestSucceeded());
    EXPECT_EQ(form->lastTestSymbol(), "xmark.circle.fill");
}

TEST_F(StreamSetupFormTest, AHiddenPaneIgnoresHealthUpdatesButFollowsTheStream) {
    setStream(StreamState::live(Date()));
    StreamHealth health;
    // The share is counted against sent and dropped together: 11 of 989 + 11 = 1000 frames is 1.10
    // %.
    health.framesSent = 989;
    health.framesDropped = 11;
    health.audioOK = true;
    state->streamHealth.set(health);
    StreamHealthRowsView* rows = form->healthRows();
    // The row exists only while there is something to show, so the pointer is checked before use.
    ASSERT_NE(rows->value("Dropped frames"), nullptr);
    EXPECT_EQ(rows->value("Dropped frames")->text(), "1.10 % (11)");

    // The caution ink, drawn.
    const QImage picture = rows->value("Dropped frames")->grab().toImage();
    const QColor caution = Theme::inkColor(Theme::Role::caution, colorSchemeOf(rows));
    bool found = false;
    for (int y = 0; y < picture.height() && !found; ++y)
        for (int x = 0; x < picture.width() && !found; ++x) found = test::near(picture.pixelColor(x, y), caution, 24);
    EXPECT_TRUE(found);

    // Hidden, it shows the copy inside the slow stream status.
    form->setActive(false);
    // Text and counters are read after the pane goes inactive, since that step may itself update
    // the rows.
    const QString hiddenText = rows->value("Dropped frames")->text();
    const int applies = rows->applies();
    // Flushes paints still waiting, so that they are not counted against the health update below.
    QApplication::processEvents();
    const int paints = rows->paints();
    // 11 of 5011 frames would read 0.22 %, so an update that got through would change the text as
    // well as the counters.
    health.framesSent = 5000;
    state->streamHealth.set(health);
    QApplication::processEvents();
    EXPECT_EQ(rows->applies(), applies);
    EXPECT_EQ(rows->paints(), paints);
    EXPECT_EQ(rows->value("Dropped frames")->text(), hiddenText);

    // A change of the stream's state still gets through: the offline line replaces the values,
    // whose labels are gone.
    setStream(StreamState::offline());
    EXPECT_TRUE(rows->offlineLine()->isVisibleTo(rows));
    EXPECT_EQ(rows->value("Dropped frames"), nullptr);
}

TEST_F(StreamSetupFormTest, DeleteKeepsTheDestructiveInkOnAFaceItReadsOnInEitherAppearance) {
    // The window's appearance arrives after the form is built: the ink and face follow it.
    const QColor lightInk = Theme::inkColor(Theme::Role::destructive, ColorScheme::light);
    const QColor darkInk = Theme::inkColor(Theme::Role::destructive, ColorScheme::dark);
    QPalette light = form->palette();
    light.setColor(QPalette::Window, QColor(0xECECEC));
    light.setColor(QPalette::Button, QColor(0xEFEFEF));
    light.setColor(QPalette::Base, Qt::white);
    // Setting the palette sends a change event to the form that is already built, which is when
    // the button has to choose its colours again.
    form->setPalette(light);
    EXPECT_EQ(form->deleteButton()->palette().color(QPalette::ButtonText), lightInk);
    // In the light appearance the window's ordinary button colour is kept as the face.
    EXPECT_EQ(form->deleteButton()->palette().color(QPalette::Button), QColor(0xEFEFEF));

    QPalette dark = light;
    dark.setColor(QPalette::Window, QColor(45, 45, 48));
    dark.setColor(QPalette::Button, QColor(45, 45, 48));
    dark.setColor(QPalette::Base, QColor(30, 30, 32));
    form->setPalette(dark);
    QPushButton* remove = form->deleteButton();
    EXPECT_EQ(remove->palette().color(QPalette::ButtonText), darkInk);
    // On dark the face is made from Base, not Button. darker(250) divides the brightness by 2.5,
    // so 30 becomes 12.
    EXPECT_EQ(remove->palette().color(QPalette::Button), QColor(30, 30, 32).darker(250));
    // Against the face, the red reads at 4.5:1 or more.
    const auto luminance = [](QColor c) {
        // Undoes the sRGB curve, since luminance is a weighted sum of linear light. The dark part
        // of the curve is a straight line, hence the two cases.
        const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double ink = luminance(darkInk), face = luminance(remove->palette().color(QPalette::Button));
    // The contrast ratio puts the lighter colour on top, so max and min make the order of ink and
    // face irrelevant. A face near 12 of 255 has a luminance of about 0.004, so the ink needs
    // about 0.19 to reach 4.5.
    EXPECT_GE((std::max(ink, face) + 0.05) / (std::min(ink, face) + 0.05), 4.5);

    // Disabled (one preset left): the normal disabled look of the window's palette.
    state->streamPresets.set({youtube});
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(remove->palette().color(QPalette::Button), QColor(45, 45, 48));
}

TEST_F(StreamSetupFormTest, DeleteAsksWithoutBlockingAndNamesASharedKey) {
    // Uses the same account as the YouTube preset, so deleting one must not take the key away from
    // the other.
    StreamPreset shared = streamPreset("Venue 2", StreamDestinationKind::customRTMP, "rtmp://h/app", "key-yt");
    state->streamPresets.set({youtube, rtmp, shared});
    store->inner.store("secret", "key-yt");
    EXPECT_EQ(form->deleteButton()->toolTip(), "Delete. Removes this preset and its stream key.");
    // The click has to return with the dialog still open; a dialog that ran its own event loop
    // would hold the test here.
    QTest::mouseClick(form->deleteButton(), Qt::LeftButton);
    QMessageBox* dialog = form->deleteDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(), "Delete “YouTube”?");
    // The tooltip speaks of deletion in general. The dialog looks at the other presets and says
    // that this key stays.
    EXPECT_EQ(dialog->informativeText(), "Its stream key stays, because another preset uses it. This can't be undone.");
    QAbstractButton* confirm = nullptr;
    // Found by role and not by position, because the platform decides the order of dialog buttons.
    for (QAbstractButton* button : dialog->buttons())
        if (dialog->buttonRole(button) == QMessageBox::DestructiveRole) confirm = button;
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text(), "Delete");
    confirm->click();
    // Lets work that the dialog has put off run before the presets are counted.
    QApplication::processEvents();
    ASSERT_EQ(state->streamPresets().size(), 2u);
    // The key is still there because the third preset refers to it.
    EXPECT_TRUE(store->inner.secret("key-yt").isFound());
    // The deleted preset was the selected one, so the draft moves to the one that followed it.
    EXPECT_EQ(form->model().draft()->id, rtmp.id);
}

TEST_F(StreamSetupFormTest, ExtraDestinationsTickOnceAndUntickingDoesNotStop) {
    // Asks whether the section would show inside the form; without extra destinations it is
    // hidden.
    EXPECT_FALSE(form->alsoSection()->isVisibleTo(form.get()));
    ExtraStreamStatus extra;
    extra.id = rtmp.id;
    extra.name = "Venue";
    extra.destination = StreamDestinationKind::customRTMP;
    extra.isConfigured = true;
    state->extraStreams.set({extra});
    EXPECT_TRUE(form->alsoSection()->isVisibleTo(form.get()));
    const auto& row = form->alsoStreamTo()->rows().at(0);
    // A destination that is off has nothing to stop, so its row shows no button.
    EXPECT_FALSE(row.button->isVisibleTo(form.get()));
    EXPECT_EQ(row.word->text(), "Off");
    services->clearCalls();
    QTest::mouseClick(row.tick, Qt::LeftButton);
    // The tick writes the setting and tells the engine once that the configuration changed.
    EXPECT_EQ(state->settings().alsoStreamToPresetIDs(), std::vector<Uuid>{rtmp.id});
    EXPECT_EQ(services->count("streamConfigurationChanged"), 1u);
    extra.isIncluded = true;
    // The status coming back ticks the box from code. That must not pass for another click, so the
    // count stays at 1.
    state->extraStreams.set({extra});
    EXPECT_EQ(services->count("streamConfigurationChanged"), 1u);
    EXPECT_TRUE(form->alsoStreamTo()->rows().at(0).tick->isChecked());

    extra.state = StreamState::live(Date());
    state->extraStreams.set({extra});
    // The row is fetched again after the update, not reused from above, because new statuses may
    // rebuild the rows.
    const auto& live = form->alsoStreamTo()->rows().at(0);
    EXPECT_EQ(live.button->text(), "Stop");
    QTest::mouseClick(live.tick, Qt::LeftButton);
    // Unticking a live destination only takes it off the list for later; the running stream goes
    // on until Stop is clicked.
    EXPECT_TRUE(state->settings().alsoStreamToPresetIDs().empty());
    EXPECT_EQ(services->count("stopExtraStream"), 0u);
    QTest::mouseClick(live.button, Qt::LeftButton);
    EXPECT_EQ(services->count("stopExtraStream"), 1u);

    // A name is shown as it stands, an ampersand included.
    extra.name = "Rock & Roll";
    state->extraStreams.set({extra});
    QAccessibleInterface* tick = QAccessible::queryAccessibleInterface(form->alsoStreamTo()->rows().at(0).tick);
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->text(QAccessible::Name), "Rock & Roll");
}

TEST_F(StreamSetupFormTest, SetUpStreamJumpsToTheDestinationUnderReduceMotion) {
    // With reduced motion the pane jumps without an animation, so the scroll position can be read
    // right after the click.
    test::ScopedAccessibility accessibility({.reduceMotion = true});
    // Too low for the whole form, so that there is something to scroll; in a tall window the value
    // would stay at 0.
    form->resize(460, 300);
    // Lets the new size reach the layout, and with it the scroll bar's range, before the click.
    QApplication::processEvents();
    setStream(StreamState::offline(), false);
    QTest::mouseClick(form->statusRows()->mainButton(), Qt::LeftButton);
    // 0 is the top of the form, so a greater value shows that the click moved the view down.
    EXPECT_GT(form->scrollArea()->verticalScrollBar()->value(), 0);
}

}  // namespace
}  // namespace velmorant
